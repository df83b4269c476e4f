// A synthetic frame of video: smooth shading, objects with hard edges,
// a patch of fine texture, and sensor noise on every channel. Its features
// scale with the frame, so every size shows the same picture.
#pragma once

#include <cstdint>
#include <vector>

namespace vasquil_bench {

std::vector<uint32_t> NaturalPicture(uint32_t width, uint32_t height, uint32_t noise,
                                     uint64_t seed);

}  // namespace vasquil_bench
