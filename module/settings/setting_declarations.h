// The filter's settings, each declared once in one table: its word, how the
// command line, the frei0r plugin, the dialog and OBS name and show it, the range
// they accept, its default and its place in the script call. FilterInit's
// defaults, the dialog's checks, the command line's parser and help, the
// tool's script call and the frei0r plugin's parameters all read this table;
// the editors' effect files are checked against the plugin that reads it.
//
// The dialog's labels are the template's own words (module/resources/
// vasquil.rc holds them; its test holds them to this table).
#pragma once

#include <cstdint>

namespace vasquil {

// Each setting's row in kSettings and its argument of the script call
// Config(threshold, spacing); also the frei0r parameter's index.
enum SettingIndex : int {
  kThresholdSetting = 0,
  kSpacingSetting = 1,
  kSettingCount = 2,
};

// How a frei0r parameter, a double from 0 to 1, stands for the setting.
enum class Frei0rScale {
  kThousandths,     // the setting in thousandths, divided by 1000
  kExponentTenths,  // the setting 2^k, as k / 10
};

struct SettingDeclaration {
  const char* name;         // the setting's word, in the code and the option
  const char* flag;         // the command-line option
  const char* placeholder;  // its value in the command line's help
  const char* shownAs;      // the command line's help after the option
  const char* unit;         // what the command line expects: "<unit> from 1 to 999"
  const char* frei0rName;   // the frei0r parameter: MLT's and GStreamer's property
  const char* frei0rText;   // the frei0r parameter's explanation
  const char* dialogLabel;  // the dialog's label for it
  const char* obsLabel;     // OBS's filter properties: the control's label
  const char* obsHelp;      // and its tooltip
  int32_t lowest;           // the range the dialog and the command line accept,
  int32_t highest;          // in the units they take
  bool powerOfTwo;          // only powers of two within the range
  int32_t defaultValue;     // what FilterInit gives a new instance
  Frei0rScale frei0rScale;

  constexpr bool Accepts(int32_t value) const {
    return value >= lowest && value <= highest && (!powerOfTwo || (value & (value - 1)) == 0);
  }
};

inline constexpr SettingDeclaration kSettings[kSettingCount] = {
    {
        .name = "threshold",
        .flag = "--threshold",
        .placeholder = "N",
        .shownAs = "threshold in thousandths, 1 to 999",
        .unit = "thousandths",
        .frei0rName = "threshold",
        .frei0rText =
            "Threshold, 0 to 1, taken in whole thousandths from 0.001 to 0.999 (default 0.5): "
            "pixels blend where, in every colour channel, the smaller neighbour divided by the "
            "larger is at most this; higher blends more",
        .dialogLabel = "Threshold control (1 - 999)",
        .obsLabel = "Threshold (thousandths)",
        .obsHelp =
            "Pixels blend where, in every colour channel, the smaller neighbour divided by the "
            "larger is at most this many thousandths; higher blends more",
        .lowest = 1,
        .highest = 999,
        .powerOfTwo = false,
        .defaultValue = 500,
        .frei0rScale = Frei0rScale::kThousandths,
    },
    {
        .name = "spacing",
        .flag = "--spacing",
        .placeholder = "S",
        .shownAs = "initial spacing, a power of two from 2",
        .unit = "a power of two",
        .frei0rName = "initial spacing",
        .frei0rText =
            "Initial spacing: 2 to the power of 10 times this, rounded, from 2 to 1024 (default "
            "0.2, that is 4); kept with the settings, the picture does not depend on it",
        .dialogLabel = "Initial radius (power of 2)  Must be at least 2.",
        .obsLabel = "Initial spacing",
        .obsHelp = "Kept with the settings; the picture does not depend on it",
        .lowest = 2,
        // The largest power of two a signed 32-bit integer holds.
        .highest = int32_t{1} << 30,
        .powerOfTwo = true,
        .defaultValue = 4,
        .frei0rScale = Frei0rScale::kExponentTenths,
    },
};

// The script method whose arguments are the settings, in the table's order.
inline constexpr const char* kScriptMethod = "Config";

// The threshold's default as FilterSettings stores it: exactly 0.5
// (single-precision bits 0x3F000000), the float that 500 thousandths make.
inline constexpr float kDefaultThreshold = 0.5f;

inline constexpr const SettingDeclaration& kThreshold = kSettings[kThresholdSetting];
inline constexpr const SettingDeclaration& kSpacing = kSettings[kSpacingSetting];

static_assert(kThreshold.Accepts(kThreshold.defaultValue));
static_assert(kSpacing.Accepts(kSpacing.defaultValue));
static_assert(kSpacing.Accepts(kSpacing.highest));

}  // namespace vasquil
