// A synthetic frame of video: smooth shading, objects with hard edges,
// a patch of fine texture, and sensor noise on every channel. Its features
// scale with the frame, so every size shows the same picture.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vasquil_bench {

std::vector<uint32_t> NaturalPicture(uint32_t width, uint32_t height, uint32_t noise,
                                     uint64_t seed);

// A photograph as the benchmark scripts hand it over: raw 32-bit pixels of
// width x height (ffmpeg's bgra), with noise of up to +-noise added to every
// channel. Empty if the file cannot be read or has another size.
std::vector<uint32_t> NoisyPhotograph(const std::string& rawFile, uint32_t width, uint32_t height,
                                      uint32_t noise, uint64_t seed);

}  // namespace vasquil_bench
