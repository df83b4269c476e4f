// The frame as the host lays it out: 32-bit pixel words, blue in the low
// byte, rows bottom-up (the picture's bottom row first in memory), against
// pictures and video frames whose rows come top first. A bottom-up frame is
// itself top-first rows that start at its last row and step back a row at a
// time, so the tool's conversions read and write the host's frames directly.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/frame_limit.h"

namespace vasquil_frames {

using vasquil::kFramePixelLimit;

bool FitsInFrame(int64_t width, int64_t height);

// A bottom-up frame of `width` x `height` pixel words as top-first rows,
// TopFirstStride(width) bytes apart.
inline uint8_t* TopFirstRows(uint32_t* frame, int32_t width, int32_t height) {
  return reinterpret_cast<uint8_t*>(frame + static_cast<size_t>(height - 1) * size_t(width));
}
inline ptrdiff_t TopFirstStride(int32_t width) {
  return -ptrdiff_t{width} * 4;
}

// Rows of 4-byte pixels from one layout to another.
void CopyRows(const uint8_t* from, ptrdiff_t fromStride, uint8_t* to, ptrdiff_t toStride,
              int32_t width, int32_t height);

// CopyRows, with every top byte set to 0xFF.
void CopyRowsMadeOpaque(const uint8_t* from, ptrdiff_t fromStride, uint8_t* to, ptrdiff_t toStride,
                        int32_t width, int32_t height);

// CopyRows, returning the AND of the pixels' top bytes (0xFF where every
// pixel's is), for the one pass a frame with alpha takes to know whether it
// is opaque.
uint32_t CopyRowsAndAlpha(const uint8_t* from, ptrdiff_t fromStride, uint8_t* to,
                          ptrdiff_t toStride, int32_t width, int32_t height);

// The pixels the module blended: those whose top byte it cleared. The tool
// gives every source pixel a top byte of 0xFF, and a kept pixel is its
// source pixel, top byte included, so the cleaned frame alone tells them.
int64_t CountBlended(const uint32_t* cleaned, size_t pixels);

}  // namespace vasquil_frames
