// Between a frei0r frame and the frame the module cleans. frei0r frames come
// top row first with the bytes red, green, blue, alpha; the module works as
// inside its host: the picture's bottom row first, each pixel a word with
// blue in the low byte. Each direction is one pass over the frame.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vasquil_frei0r {

// A frei0r frame into the module's source frame and its working copy.
void IntoModuleOrder(const uint32_t* frame, size_t width, size_t height, uint32_t* source,
                     uint32_t* working);

// The cleaned working frame back into a frei0r frame. The module leaves a top
// byte of 0 wherever it blends, so the alpha comes from the source frame.
void FromModuleOrder(const uint32_t* working, const uint32_t* source, size_t width, size_t height,
                     uint32_t* frame);

}  // namespace vasquil_frei0r
