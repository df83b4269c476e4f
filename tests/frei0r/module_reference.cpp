/*
 * Computes the reference frame in three steps: flip the rows and exchange red and blue, run the
 * module on the result, then undo both changes. Any failure of Config ends the program, so a
 * returned frame always comes from a configured instance.
 */
#include "module_reference.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/module_under_test.h"

namespace vasquil_frei0r_test {
namespace {

// Blue and red change places between frei0r's byte order and the host's.
uint32_t ExchangeRedAndBlue(uint32_t pixel) {
  // For example, 0xFF112233 has red 0x33 and blue 0x11 and becomes 0xFF332211; a second call
  // restores it.
  const uint32_t red = pixel & 0xFF;
  const uint32_t blue = (pixel >> 16) & 0xFF;
  return (pixel & 0xFF00FF00) | (red << 16) | blue;
}

}  // namespace

std::vector<uint32_t> ExpectedFromModule(const std::vector<uint32_t>& frame, int32_t width,
                                         int32_t height, int32_t thousandths, int32_t spacing) {
  const size_t w = static_cast<size_t>(width);
  const size_t h = static_cast<size_t>(height);
  std::vector<uint32_t> hostFrame(frame.size());
  // The host's row 0 is the frame's last row: with h = 3, rows 0, 1, 2 come from 2, 1, 0.
  for (size_t r = 0; r < h; ++r) {
    for (size_t c = 0; c < w; ++c)
      hostFrame[r * w + c] = ExchangeRedAndBlue(frame[(h - 1 - r) * w + c]);
  }
  vhost::FilterInstance instance(vasquil_test::ModuleUnderTest());
  std::string error;
  if (!instance.CallScriptMethod("Config", {thousandths, spacing}, &error)) {
    std::fprintf(stderr, "Config: %s\n", error.c_str());
    std::abort();
  }
  std::vector<uint32_t> cleaned(frame.size());
  instance.Run(hostFrame.data(), cleaned.data(), width, height);
  std::vector<uint32_t> expected(frame.size());
  for (size_t r = 0; r < h; ++r) {
    for (size_t c = 0; c < w; ++c) {
      // Alpha is read at the position being written, and the module's own top byte is masked off
      // before the two are joined.
      const uint32_t alpha = frame[(h - 1 - r) * w + c] & 0xFF000000;
      expected[(h - 1 - r) * w + c] = ExchangeRedAndBlue(cleaned[r * w + c] & 0x00FFFFFF) | alpha;
    }
  }
  return expected;
}

}  // namespace vasquil_frei0r_test
