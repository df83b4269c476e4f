// Between a frei0r frame and the frame the module cleans. frei0r frames come
// top row first; the module works as inside its host, the picture's bottom
// row first, and the engine takes rows one after the other, so the rows are
// turned over on the way in and out. frei0r's bytes are red, green, blue,
// alpha, the module's blue, green, red, top byte; the filter treats the three
// colours alike (every test is on each channel, every blend per channel), so
// red in the place of blue changes no decision and no blend, and the bytes
// stay where they are. Each direction is one pass over the frame.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vasquil_frei0r {

// A frei0r frame `in` into the module's source frame, in the module's row
// order, and its position (0, 0) into `out`, the working frame the engine
// cleans: with a spacing of 2 or more the engine writes every other position
// from the source alone. in and out may be the same buffer. True where every
// alpha is 0xFF, as in most video.
bool IntoModuleOrder(const uint32_t* in, size_t width, size_t height, uint32_t* source,
                     uint32_t* out);

// The cleaned working frame in `out` turned into a frei0r frame in place,
// with the source's alpha (0xFF where IntoModuleOrder found it opaque):
// the module leaves a top byte of 0 wherever it blends. `rowBuffer` holds a
// row.
void FromModuleOrder(uint32_t* out, const uint32_t* source, bool opaque, size_t width,
                     size_t height, uint32_t* rowBuffer);

}  // namespace vasquil_frei0r
