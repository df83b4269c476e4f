// What a run tells the user about the filter's effect: the share of pixels
// it blended, and where that is so small that the picture looks unchanged,
// the threshold to try instead.
#pragma once

#include <cstdint>
#include <string>

namespace vasquil_cli {

// The thresholds the advice for noisy sources names.
inline constexpr int32_t kLightNoiseThreshold = 950;
inline constexpr int32_t kStrongNoiseThreshold = 990;

// The pixels of a run, and how many of them the module blended.
struct BlendedCount {
  int64_t blended = 0;
  int64_t pixels = 0;
};

// "12.4 % of pixels blended".
std::string BlendedShareText(const BlendedCount& count);

// Under 1 % blended: a picture that looks as it was.
bool BlendedLittle(const BlendedCount& count);

// The threshold to try at `thousandths` where little was blended, as the
// advice for noisy sources goes (950 for light noise, 990 for strong); empty
// where the threshold is as high as that advice goes.
std::string ThresholdHint(int32_t thousandths);

}  // namespace vasquil_cli
