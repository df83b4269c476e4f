// A deliberate fault for check_vague_linkage.sh to find: code built with
// -mavx2 (and -O0, so nothing is inlined) calling an inline function of the
// baseline's headers, which it then defines as a weak vasquil::AveragePair.
#include "engine/channel_rules.h"

namespace vasquil::fast::avx2 {

Pixel ProbeAveragePair(Pixel m, Pixel l);
Pixel ProbeAveragePair(Pixel m, Pixel l) {
  return AveragePair(m, l);
}

}  // namespace vasquil::fast::avx2
