// A frame's 32-bit pixel: blue in bits 0-7, green 8-15, red 16-23, and a top
// byte that no test or blend looks at.
#pragma once

#include <cstdint>

using Pixel = uint32_t;

inline constexpr uint32_t Red(Pixel p) {
  return (p >> 16) & 0xFF;
}
inline constexpr uint32_t Green(Pixel p) {
  return (p >> 8) & 0xFF;
}
inline constexpr uint32_t Blue(Pixel p) {
  return p & 0xFF;
}

inline constexpr Pixel MakePixel(uint32_t top, uint32_t red, uint32_t green, uint32_t blue) {
  return (top << 24) | (red << 16) | (green << 8) | blue;
}
