// The module's two exported entries, looked up by the host under these names.
#pragma once

#include "host_interface.h"

#if defined(_WIN32)
#define VASQUIL_EXPORT __declspec(dllexport)
#else
// Keeps the entries visible to a dynamic lookup even when the build hides symbols by default.
#define VASQUIL_EXPORT __attribute__((visibility("default")))
#endif

extern "C" {
// C linkage keeps parameter types out of the symbol name, so a lookup by the plain name works;
// changing the parameters would therefore go unnoticed at link time.
VASQUIL_EXPORT int VASQUIL_CDECL VirtualdubFilterModuleInit2(void* moduleHandle,
                                                             const HostServices* services,
                                                             int32_t* interfaceVersion,
                                                             int32_t* compatibleVersion);
VASQUIL_EXPORT void VASQUIL_CDECL VirtualdubFilterModuleDeinit(void* moduleHandle,
                                                               const HostServices* services);
}
