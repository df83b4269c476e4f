// The host's settings procedures: thin adapters from the host's activation
// record to the settings code, each with the floating-point state pinned for
// the length of the call.
#include "filter_procedures.h"
#include "platform/floating_point_state.h"
#include "settings/config_dialog.h"
#include "settings/settings_text.h"

extern "C" int VASQUIL_CDECL FilterConfigure(HostActivation* activation,
                                             const HostServices* /*services*/, void* ownerWindow) {
  // The dialog template lives in the module the host loaded.
  void* module = activation->hostFilter->module->instanceHandle;
  return vasquil::RunConfigDialog(module, ownerWindow, activation->settings);
}

extern "C" void VASQUIL_CDECL FilterDescribe(HostActivation* activation,
                                             const HostServices* /*services*/, char* buffer) {
  vasquil::ScopedFloatingPointState pinnedState;
  vasquil::DescribeSettings(*activation->settings, buffer);
}

extern "C" bool VASQUIL_CDECL FilterScriptString(HostActivation* activation,
                                                 const HostServices* /*services*/, char* buffer,
                                                 int32_t bufferLength) {
  vasquil::ScopedFloatingPointState pinnedState;
  return vasquil::WriteScriptCall(*activation->settings, buffer, bufferLength);
}

extern "C" void VASQUIL_CDECL ScriptConfig(void* /*scriptContext*/, HostActivation* activation,
                                           const ScriptValue* arguments,
                                           int32_t /*argumentCount*/) {
  vasquil::ScopedFloatingPointState pinnedState;
  *activation->settings =
      vasquil::SettingsFromScriptCall(arguments[0].intValue, arguments[1].intValue);
}
