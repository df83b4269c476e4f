// Between a frei0r frame and the frame the module cleans. frei0r frames come
// top row first; the module works as inside its host, the picture's bottom
// row first, so the engine addresses a frei0r frame from its last row
// backwards, with a pitch of -width, and writes its result in frei0r's own
// order. frei0r's bytes are red, green, blue, alpha, the module's blue,
// green, red, top byte; the filter treats the three colours alike (every
// test is on each channel, every blend per channel), so red in the place of
// blue changes no decision and no blend, and the bytes stay where they are.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/frame_buffers.h"

namespace vasquil_frei0r {

// The engine's view of a frei0r source frame and of the frame it cleans into,
// both `width` x `height` and top row first: the module's row r is the
// frame's row height - 1 - r.
vasquil::FrameBuffers InModuleOrder(const uint32_t* source, uint32_t* working, uint32_t width,
                                    uint32_t height);

// The module leaves a top byte of 0 wherever it blends: each pixel of the
// rows the engine has finished gets the alpha of the source pixel in its
// place back. `context` is the FrameBuffers the engine cleans.
void RestoreAlpha(void* context, uint64_t firstRow, uint64_t endRow);

// Where the host cleans one buffer in place, the engine reads it as the
// source and cleans into the instance's own working frame: the rows it has
// finished go back into the host's buffer, with their alpha, which the
// engine no longer reads there.
void IntoSourceFrame(void* context, uint64_t firstRow, uint64_t endRow);

}  // namespace vasquil_frei0r
