// A module file whose entry succeeds without registering any filter.
#include <cstdint>

#include "binding/module_exports.h"

extern "C" int VASQUIL_CDECL VirtualdubFilterModuleInit2(void*, const HostServices*, int32_t*,
                                                         int32_t*) {
  return 0;
}

extern "C" void VASQUIL_CDECL VirtualdubFilterModuleDeinit(void*, const HostServices*) {}
