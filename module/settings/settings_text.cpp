// The settings as text: the host's one-line description and the script call
// that the host saves, and the script method that reads the call back.
#include <cstdio>
#include <cstring>

#include "../binding/filter_procedures.h"
#include "../platform/floating_point_state.h"
#include "four_decimals.h"
#include "threshold_conversion.h"

namespace {

// The host's description buffer: the longest line, 73 characters, and its zero.
constexpr size_t kDescriptionCapacity = 74;
// "-2147483.7500" and its zero.
constexpr size_t kThresholdTextCapacity = 16;

}  // namespace

extern "C" void VASQUIL_CDECL FilterDescribe(HostActivation* activation,
                                             const HostServices* /*services*/, char* buffer) {
  vasquil::ScopedFloatingPointState pinnedState;
  const FilterSettings settings = *activation->settings;
  char threshold[kThresholdTextCapacity];
  vasquil::FormatFourDecimals(settings.threshold, threshold, sizeof threshold);
  std::snprintf(buffer, kDescriptionCapacity, " ,threshold of %s, Initial spacing of %dx%d)",
                threshold, static_cast<int>(settings.spacing), static_cast<int>(settings.spacing));
}

extern "C" bool VASQUIL_CDECL FilterScriptString(HostActivation* activation,
                                                 const HostServices* /*services*/, char* buffer,
                                                 int32_t bufferLength) {
  vasquil::ScopedFloatingPointState pinnedState;
  if (bufferLength <= 0) return false;
  const FilterSettings settings = *activation->settings;
  const int written =
      std::snprintf(buffer, static_cast<size_t>(bufferLength), "Config(%d, %d)",
                    static_cast<int>(vasquil::ThousandthsFromThreshold(settings.threshold)),
                    static_cast<int>(settings.spacing));
  // A cut-off call would set other settings when the host runs it: leave
  // nothing rather than a part of it.
  if (written < 0 || written >= bufferLength) {
    buffer[0] = '\0';
    return false;
  }
  return true;
}

// Stores the values as they come: a run copes with any threshold and spacing.
extern "C" void VASQUIL_CDECL ScriptConfig(void* /*scriptContext*/, HostActivation* activation,
                                           const ScriptValue* arguments,
                                           int32_t /*argumentCount*/) {
  vasquil::ScopedFloatingPointState pinnedState;
  activation->settings->threshold = vasquil::ThresholdFromThousandths(arguments[0].intValue);
  activation->settings->spacing = arguments[1].intValue;
}
