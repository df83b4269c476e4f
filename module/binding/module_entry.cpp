/*
 * Registers the filter with the host when the module loads and withdraws it at unload, and gives
 * an activation its starting settings. The handle stored at load is the one unload passes back, so
 * VirtualdubFilterModuleInit2 has to run before VirtualdubFilterModuleDeinit.
 */
#include "filter_descriptor.h"
#include "filter_procedures.h"
#include "module_exports.h"
#include "module_state.h"
#include "settings/setting_declarations.h"

namespace vasquil {

void* filterHandle = nullptr;
HostClassTables hostClassTables = {nullptr};

}  // namespace vasquil

namespace {

// The host interface versions the module declares.
constexpr int32_t kInterfaceVersion = 7;
constexpr int32_t kCompatibleVersion = 4;

constexpr FilterSettings kDefaultSettings = {vasquil::kDefaultThreshold,
                                             vasquil::kSpacing.defaultValue};

}  // namespace

extern "C" int VASQUIL_CDECL VirtualdubFilterModuleInit2(void* moduleHandle,
                                                         const HostServices* services,
                                                         int32_t* interfaceVersion,
                                                         int32_t* compatibleVersion) {
  vasquil::filterHandle =
      services->registerFilter(moduleHandle, &vasquil::filterDescriptor, kFilterDescriptorSize);
  // Both version outputs stay unwritten on this path; they are set only once registration has
  // returned a handle.
  if (vasquil::filterHandle == nullptr) return 1;
  *interfaceVersion = kInterfaceVersion;
  *compatibleVersion = kCompatibleVersion;
  return 0;
}

extern "C" void VASQUIL_CDECL VirtualdubFilterModuleDeinit(void* /*moduleHandle*/,
                                                           const HostServices* services) {
  services->unregisterFilter(vasquil::filterHandle);
}

// Nothing is allocated here: activation->settings must already point to storage for a
// FilterSettings, which the defaults overwrite whole.
extern "C" int VASQUIL_CDECL FilterInit(HostActivation* activation, const HostServices* services) {
  services->fillClassTables(&vasquil::hostClassTables);
  *activation->settings = kDefaultSettings;
  return 0;
}
