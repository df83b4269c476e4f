// Each of the filter's two settings declared once: its default, the range the
// dialog accepts and how it is shown. FilterInit's defaults, the dialog's
// checks, the command line's parser and help, and the frei0r parameters all
// read them from here.
#pragma once

#include <cstdint>

namespace vasquil {

// The threshold, entered and shown in whole thousandths.
struct ThresholdSetting {
  static constexpr const char* kName = "threshold";
  static constexpr const char* kShownAs = "thousandths, 1 to 999";
  static constexpr const char* kMeaning =
      "pixels blend where, in every colour channel, the smaller neighbour divided by the larger "
      "is at most this; higher blends more";
  static constexpr int32_t kLowestThousandths = 1;
  static constexpr int32_t kHighestThousandths = 999;
  static constexpr int32_t kDefaultThousandths = 500;
  // The default as stored: exactly 0.5 (single-precision bits 0x3F000000).
  static constexpr float kDefault = 0.5f;

  static constexpr bool Accepts(int32_t thousandths) {
    return thousandths >= kLowestThousandths && thousandths <= kHighestThousandths;
  }
};

// The initial spacing, shown as "Initial radius": a power of two of at least 2.
struct SpacingSetting {
  static constexpr const char* kName = "spacing";
  static constexpr const char* kShownAs = "a power of two from 2";
  static constexpr const char* kMeaning =
      "the initial radius; kept and saved with the settings, the picture does not depend on it";
  static constexpr int32_t kLowest = 2;
  // The largest power of two a signed 32-bit integer holds.
  static constexpr int32_t kHighest = int32_t{1} << 30;
  static constexpr int32_t kDefault = 4;

  static constexpr bool Accepts(int32_t spacing) {
    return spacing >= kLowest && (spacing & (spacing - 1)) == 0;
  }
};

static_assert(ThresholdSetting::Accepts(ThresholdSetting::kDefaultThousandths));
static_assert(SpacingSetting::Accepts(SpacingSetting::kDefault));
static_assert(SpacingSetting::Accepts(SpacingSetting::kHighest));

}  // namespace vasquil
