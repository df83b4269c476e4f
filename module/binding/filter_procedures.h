// The procedures the host reaches through the filter descriptor. All are
// cdecl and take the instance's activation record first.
#pragma once

#include "host_interface.h"

extern "C" {
int VASQUIL_CDECL FilterInit(HostActivation* activation, const HostServices* services);
int VASQUIL_CDECL FilterRun(const HostActivation* activation);
int VASQUIL_CDECL FilterConfigure(HostActivation* activation, const HostServices* services,
                                  void* ownerWindow);
void VASQUIL_CDECL FilterDescribe(HostActivation* activation, const HostServices* services,
                                  char* buffer);
bool VASQUIL_CDECL FilterScriptString(HostActivation* activation, const HostServices* services,
                                      char* buffer, int32_t bufferLength);
void VASQUIL_CDECL ScriptConfig(void* scriptContext, HostActivation* activation,
                                const ScriptValue* arguments, int32_t argumentCount);
}
