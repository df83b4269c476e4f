#include "frame_order.h"

namespace vasquil_frei0r {

vasquil::FrameBuffers InModuleOrder(const uint32_t* source, uint32_t* working, uint32_t width,
                                    uint32_t height) {
  const size_t lastRow = size_t{height - 1} * width;
  return {source + lastRow, working + lastRow, width, height, -int64_t{width}};
}

// Each of these runs over every pixel of the frame, an eighth of the
// plugin's time at the usual thresholds; on processors that have AVX2 the
// compiler's own copy for it takes twice the pixels a step.
#define VASQUIL_EVERY_PIXEL __attribute__((target_clones("avx2", "default")))

VASQUIL_EVERY_PIXEL void RestoreAlpha(void* context, uint64_t firstRow, uint64_t endRow) {
  constexpr uint32_t kAlpha = 0xFF000000;
  const auto& frame = *static_cast<const vasquil::FrameBuffers*>(context);
  // The width in a local: the pixels written are 32-bit words, which the
  // compiler would otherwise take for a possible change to the frame's
  // fields, and read them again after every pixel.
  const size_t width = frame.width;
  for (uint64_t r = firstRow; r < endRow; ++r) {
    uint32_t* __restrict cleaned = frame.WorkingRow(r);
    const uint32_t* __restrict source = frame.SourceRow(r);
    for (size_t k = 0; k < width; ++k) cleaned[k] = (cleaned[k] & ~kAlpha) | (source[k] & kAlpha);
  }
}

VASQUIL_EVERY_PIXEL void IntoSourceFrame(void* context, uint64_t firstRow, uint64_t endRow) {
  constexpr uint32_t kAlpha = 0xFF000000;
  const auto& frame = *static_cast<const vasquil::FrameBuffers*>(context);
  const size_t width = frame.width;
  for (uint64_t r = firstRow; r < endRow; ++r) {
    const uint32_t* __restrict cleaned = frame.WorkingRow(r);
    auto* __restrict host = const_cast<uint32_t*>(frame.SourceRow(r));
    for (size_t k = 0; k < width; ++k) host[k] = (cleaned[k] & ~kAlpha) | (host[k] & kAlpha);
  }
}

}  // namespace vasquil_frei0r
