/*
 * Draws two equally sized pictures into one, left beside right, both with the same alpha. Without
 * a turn, whole rows are copied; otherwise each pixel's new place is worked out from its stored
 * one. The turn comes from an EXIF value or a stream's display matrix, and either source gives no
 * turn for a value it cannot use.
 */
#include "frames/side_by_side.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

extern "C" {
#include <libavutil/display.h>
}

namespace vasquil_frames {
namespace {

// The pixel's colour with the given alpha, or opaque without one.
uint32_t WithAlpha(uint32_t word, const uint8_t* alpha) {
  const uint32_t top = alpha != nullptr ? uint32_t{*alpha} << 24 : 0xFF000000u;
  return (word & 0x00FFFFFFu) | top;
}

void CopyWithAlpha(const uint8_t* from, const uint8_t* alpha, int32_t width, uint8_t* to) {
  const auto* words = reinterpret_cast<const uint32_t*>(from);
  auto* out = reinterpret_cast<uint32_t*>(to);
  // A null `alpha` is passed on as null rather than offset, since null is what makes WithAlpha
  // write opaque pixels.
  for (int32_t i = 0; i < width; ++i) out[i] = WithAlpha(words[i], alpha ? alpha + i : nullptr);
}

// One picture turned into `to`, `toStride` bytes a row.
void PlaceTurned(const uint8_t* from, ptrdiff_t fromStride, const uint8_t* alpha, int32_t width,
                 int32_t height, Turn turn, uint8_t* to, ptrdiff_t toStride) {
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* row = from + y * fromStride;
    for (int32_t x = 0; x < width; ++x) {
      const int32_t mirrored = turn.mirror ? width - 1 - x : x;
      int32_t toX = mirrored, toY = y;
      switch (turn.clockwise) {
        case 90:
          // The stored top row becomes the right column. In a 3 x 2 picture, pixel (0, 0) goes to
          // (1, 0) and (2, 0) to (1, 2), so the result is 2 wide and 3 high.
          toX = height - 1 - y;
          toY = mirrored;
          break;
        case 180:
          toX = width - 1 - mirrored;
          toY = height - 1 - y;
          break;
        case 270:
          // The stored top row becomes the left column, running upwards: in a 3 x 2 picture (0, 0)
          // goes to (0, 2).
          toX = y;
          toY = width - 1 - mirrored;
          break;
        default:
          break;
      }
      uint32_t word = 0;
      std::memcpy(&word, row + ptrdiff_t(x) * 4, 4);
      // Alpha is looked up at the stored position, not the turned one, so it turns along with the
      // colours.
      word = WithAlpha(word, alpha != nullptr ? alpha + ptrdiff_t(y) * width + x : nullptr);
      std::memcpy(to + toY * toStride + ptrdiff_t(toX) * 4, &word, 4);
    }
  }
}

}  // namespace

Turn TurnOfOrientation(int orientation) {
  // EXIF's values 1 to 8: as stored, mirrored, turned 180, mirrored and
  // turned 180, then the four that lie on their side.
  static constexpr Turn kTurns[] = {{0, false},  {0, true},   {180, false}, {180, true},
                                    {270, true}, {90, false}, {90, true},   {270, false}};
  // The table starts at value 1, hence the offset: 6 reads entry 5, a quarter turn clockwise.
  return orientation >= 1 && orientation <= 8 ? kTurns[orientation - 1] : Turn{};
}

Turn TurnOfStream(const AVStream* stream) {
  const uint8_t* matrix = av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, nullptr);
  if (matrix == nullptr) return {};
  // The matrix turns counter-clockwise; a player turns the other way.
  double degrees = -av_display_rotation_get(reinterpret_cast<const int32_t*>(matrix));
  // A matrix that cannot be inverted gives NaN, which would pass through the arithmetic below.
  if (std::isnan(degrees)) return {};
  // Brings the angle into 0 to 360: -90 becomes 270.
  degrees -= 360 * std::floor(degrees / 360);
  // 360 is listed for angles just short of a full turn: 359.6 matches it, and the remainder makes
  // it 0.
  for (int quarter : {0, 90, 180, 270, 360}) {
    if (std::fabs(degrees - quarter) < 1) return {quarter % 360, false};
  }
  return {};
}

void PlaceSideBySide(const uint8_t* left, ptrdiff_t leftStride, const uint8_t* right,
                     ptrdiff_t rightStride, const uint8_t* alpha, int32_t width, int32_t height,
                     uint8_t* combined, ptrdiff_t combinedStride, Turn turn) {
  if (turn.upright()) {
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    for (ptrdiff_t row = 0; row < height; ++row) {
      const uint8_t* alphaRow = alpha != nullptr ? alpha + row * width : nullptr;
      uint8_t* to = combined + row * combinedStride;
      CopyWithAlpha(left + row * leftStride, alphaRow, width, to);
      CopyWithAlpha(right + row * rightStride, alphaRow, width, to + rowBytes);
    }
    return;
  }
  // The right half starts one turned width in: 1920 x 1080 pictures on their side are 1080 wide,
  // so it begins at byte 4320 of each row.
  const int32_t halfWidth = turn.sideways() ? height : width;
  PlaceTurned(left, leftStride, alpha, width, height, turn, combined, combinedStride);
  PlaceTurned(right, rightStride, alpha, width, height, turn, combined + ptrdiff_t(halfWidth) * 4,
              combinedStride);
}

}  // namespace vasquil_frames
