// The largest frame the command-line tool and the frei0r plugin clean.
#pragma once

#include <cstdint>

namespace vasquil {

// Frames must hold fewer pixels than this. The engine indexes frames in 64
// bits and the host binding sizes its working memory in 64 bits at 4 bytes a
// pixel, so the module itself takes any frame its host's memory holds. The
// tool reads and writes with ffmpeg's libraries, which take no picture this
// large (they size one in int arithmetic at up to 8 bytes a pixel, with 128
// pixels of margin each way), and holds its decoders to the bound, so a header
// that declares a huge picture is refused before its memory is reserved. The
// plugin, which keeps a copy of each frame of its own, passes larger frames
// through unchanged, so what it reserves for one stays bounded (1 GiB for a
// copy at 4 bytes a pixel).
inline constexpr int64_t kFramePixelLimit = int64_t{1} << 28;

}  // namespace vasquil
