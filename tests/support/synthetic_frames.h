// Deterministic test frames, the same on every target: a small generator of
// our own rather than the standard distributions, whose output may differ
// between C++ libraries.
#pragma once

#include <cstdint>
#include <vector>

namespace vasquil_test {

class FrameRandom {
 public:
  explicit FrameRandom(uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 1) {}
  uint32_t Next();
  uint32_t Below(uint32_t bound) { return static_cast<uint32_t>((uint64_t{Next()} * bound) >> 32); }

 private:
  uint64_t state_;
};

// Any pixels at all, top bytes included.
std::vector<uint32_t> RandomFrame(uint32_t width, uint32_t height, uint64_t seed);

// A smooth picture (gradients in each channel) with noise of the given
// amplitude on every channel, and varied top bytes.
std::vector<uint32_t> NoisyPicture(uint32_t width, uint32_t height, uint32_t noise, uint64_t seed);

// 64-bit FNV-1a over the pixel words, little-endian.
uint64_t FrameChecksum(const std::vector<uint32_t>& frame);

}  // namespace vasquil_test
