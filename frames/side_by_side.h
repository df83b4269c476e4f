// Two pictures of one size next to each other, for a quick look, turned
// upright as a viewer shows them.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {
#include <libavformat/avformat.h>
}

namespace vasquil_frames {

// How stored pixels become upright: mirrored left to right first, then
// turned clockwise by 0, 90, 180 or 270 degrees.
struct Turn {
  int clockwise = 0;
  bool mirror = false;
  bool upright() const { return clockwise == 0 && !mirror; }
  // Whether width and height trade places.
  bool sideways() const { return clockwise == 90 || clockwise == 270; }
};

// The turn an EXIF Orientation (1 to 8) asks for; none for other values.
Turn TurnOfOrientation(int orientation);

// The turn a video stream's display matrix asks for, as ffmpeg applies it
// when it plays the stream; none for angles other than quarter turns.
Turn TurnOfStream(const AVStream* stream);

// Rows of 4-byte pixels: `left` and `right` are width x height, each with
// its own row stride in bytes. `combined` holds both turned by `turn`, next
// to each other: 2 x width by height, or 2 x height by width when the turn
// is sideways. Both halves take their alpha from `alpha` (a byte a pixel,
// top row first), or are opaque without it: the top bytes of `left` and
// `right` are the module's marks, not alpha.
void PlaceSideBySide(const uint8_t* left, ptrdiff_t leftStride, const uint8_t* right,
                     ptrdiff_t rightStride, const uint8_t* alpha, int32_t width, int32_t height,
                     uint8_t* combined, ptrdiff_t combinedStride, Turn turn = {});

}  // namespace vasquil_frames
