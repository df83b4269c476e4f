#include "ratio_vectors.h"

#include <cmath>

namespace vasquil::fast {

RatioBounds MakeRatioBounds(float levelThreshold) {
  const double f = levelThreshold;
  if (!(f >= 0 && f < 1)) return {false, _mm_setzero_si128(), _mm_setzero_si128()};
  // Exact: f has 24 significant bits. Above stays strictly above f and below
  // strictly below it; capped, above still only lets equal values keep.
  const double scaled = f * 65536;
  const double above = std::fmin(std::floor(scaled) + 1, 65535);
  const double below = std::fmax(std::ceil(scaled) - 1, 0);
  return {true, _mm_set1_epi16(static_cast<int16_t>(static_cast<uint16_t>(above))),
          _mm_set1_epi16(static_cast<int16_t>(static_cast<uint16_t>(below)))};
}

}  // namespace vasquil::fast
