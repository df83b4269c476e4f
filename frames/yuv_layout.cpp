/*
 * Turns FFmpeg's pixel format descriptor into one layout for all three components, counted in
 * sample words, not bytes, and gives nothing for a format that a single depth and shift cannot
 * describe.
 */
#include "frames/yuv_layout.h"

extern "C" {
#include <libavutil/pixdesc.h>
}

namespace vasquil_frames {

// When true, InPlace may hand zimg the frame's own planes with only a pointer and stride each, so
// a shift, offset or wider step would go unnoticed there.
bool YuvLayout::planar() const {
  return shift == 0 && plane[0] != plane[1] && plane[1] != plane[2] && plane[0] != plane[2] &&
         step[0] == 1 && step[1] == 1 && step[2] == 1 && offset[0] == 0 && offset[1] == 0 &&
         offset[2] == 0;
}

std::optional<YuvLayout> YuvLayoutOf(AVPixelFormat format) {
  const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(format);
  if (descriptor == nullptr || descriptor->nb_components != 3) return std::nullopt;
  constexpr uint64_t kOthers = AV_PIX_FMT_FLAG_BE | AV_PIX_FMT_FLAG_PAL |
                               AV_PIX_FMT_FLAG_BITSTREAM | AV_PIX_FMT_FLAG_RGB |
                               AV_PIX_FMT_FLAG_ALPHA | AV_PIX_FMT_FLAG_FLOAT;
  if (descriptor->flags & kOthers) return std::nullopt;
  YuvLayout layout;
  layout.depth = descriptor->comp[0].depth;
  layout.bytes = layout.depth > 8 ? 2 : 1;
  layout.shift = descriptor->comp[0].shift;
  layout.log2ChromaWidth = descriptor->log2_chroma_w;
  layout.log2ChromaHeight = descriptor->log2_chroma_h;
  // The value must fit its word: p010's shift 6 plus depth 10 just fills 16 bits.
  if (layout.depth < 8 || layout.depth > 16 || layout.shift + layout.depth > 8 * layout.bytes) {
    return std::nullopt;
  }
  for (int c = 0; c < 3; ++c) {
    const AVComponentDescriptor& component = descriptor->comp[c];
    // Offsets and steps must divide evenly into words: p010's red-difference chroma, at byte 2
    // with step 4, becomes offset 1, step 2.
    if (component.depth != layout.depth || component.shift != layout.shift ||
        component.step % layout.bytes != 0 || component.offset % layout.bytes != 0) {
      return std::nullopt;
    }
    layout.plane[c] = component.plane;
    layout.offset[c] = component.offset / layout.bytes;
    layout.step[c] = component.step / layout.bytes;
  }
  return layout;
}

}  // namespace vasquil_frames
