// The arithmetic every decision of the engine rests on: per-channel ratios,
// the ratio of two ratios, the two test sequences and the two blends.
//
// Ratios are exact double-precision quotients of 8-bit values. The level
// threshold is a single-precision value widened to double, and a ratio keeps
// the source pixel only when strictly greater than it (NaN never is).
#pragma once

#include "pixel.h"

namespace vasquil {

// The smaller value over the larger; two zeros count as equal (1), one zero
// against a non-zero value as the greatest difference (0).
inline double ChannelRatio(uint32_t a, uint32_t b) {
  if (a == 0) return b == 0 ? 1.0 : 0.0;
  if (b == 0) return 0.0;
  if (a > b) return static_cast<double>(b) / static_cast<double>(a);
  return static_cast<double>(a) / static_cast<double>(b);
}

// Two zero ratios give 0/0, NaN, on purpose: such a channel never keeps.
inline double RatioOfRatios(double rv, double rh) {
  return rv < rh ? rv / rh : rh / rv;
}

inline bool Exceeds(double ratio, float levelThreshold) {
  return ratio > static_cast<double>(levelThreshold);
}

// Keep (true) when any channel of the pair is close enough; red, green, blue,
// stopping at the first channel that keeps.
inline bool PairTest(Pixel m, Pixel l, float f) {
  return Exceeds(ChannelRatio(Red(m), Red(l)), f) || Exceeds(ChannelRatio(Green(m), Green(l)), f) ||
         Exceeds(ChannelRatio(Blue(m), Blue(l)), f);
}

inline bool CrossChannelKeeps(uint32_t above, uint32_t below, uint32_t left, uint32_t right,
                              float f) {
  return Exceeds(RatioOfRatios(ChannelRatio(above, below), ChannelRatio(left, right)), f);
}

inline bool CrossTest(Pixel above, Pixel below, Pixel left, Pixel right, float f) {
  return CrossChannelKeeps(Red(above), Red(below), Red(left), Red(right), f) ||
         CrossChannelKeeps(Green(above), Green(below), Green(left), Green(right), f) ||
         CrossChannelKeeps(Blue(above), Blue(below), Blue(left), Blue(right), f);
}

// Per channel ((m >> 1) + (l >> 1)) | ((m | l) & 1): not the rounded mean, but
// the filter's own blend, which may differ from it by one either way.
inline Pixel AveragePair(Pixel m, Pixel l) {
  const Pixel mc = m & 0xFFFFFF;
  const Pixel lc = l & 0xFFFFFF;
  return (((mc >> 1) & 0x7F7F7F) + ((lc >> 1) & 0x7F7F7F)) | ((mc | lc) & 0x010101);
}

inline Pixel AverageFour(Pixel above, Pixel below, Pixel left, Pixel right) {
  const uint32_t red = (Red(above) + Red(below) + Red(left) + Red(right)) >> 2;
  const uint32_t green = (Green(above) + Green(below) + Green(left) + Green(right)) >> 2;
  const uint32_t blue = (Blue(above) + Blue(below) + Blue(left) + Blue(right)) >> 2;
  return (red << 16) | (green << 8) | blue;
}

}  // namespace vasquil
