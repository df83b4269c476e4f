// The frame as the host lays it out: 32-bit pixel words, blue in the low
// byte, rows bottom-up (the picture's bottom row first in memory), against
// pictures and video frames whose rows come top first.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vasquil_cli {

// The filter sizes its working memory in 32-bit arithmetic at 16 bytes a
// pixel, so a frame must hold fewer pixels than this.
inline constexpr int64_t kFramePixelLimit = int64_t{1} << 28;

bool FitsInFrame(int64_t width, int64_t height);

// Top-first rows of blue, green, red, alpha bytes, `stride` bytes apart,
// into a bottom-up frame.
void FrameFromRows(const uint8_t* bgraRows, ptrdiff_t stride, int32_t width, int32_t height,
                   uint32_t* frame);

// A bottom-up frame back into top-first rows. The filter leaves its top byte
// at 0 wherever it blended, so the alpha comes from the source rows instead.
void RowsFromFrame(const uint32_t* frame, const uint8_t* sourceRows, ptrdiff_t sourceStride,
                   int32_t width, int32_t height, uint8_t* bgraRows, ptrdiff_t stride);

// The pixels the module changed: a new colour, or the top byte it clears
// where it blends (where the input's was not 0 already).
int64_t CountBlended(const uint32_t* source, const uint32_t* cleaned, size_t pixels);

}  // namespace vasquil_cli
