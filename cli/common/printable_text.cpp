/*
 * Makes text fit for a single terminal line, and passes libav's error descriptions through the
 * same escaping.
 */
#include "common/printable_text.h"

#include <cstdio>

extern "C" {
#include <libavutil/error.h>
}

namespace vasquil_cli {

std::string Printable(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  for (const char c : text) {
    // Where char is signed, bytes from 0x80 up would be negative and get escaped; unsigned, they
    // pass and UTF-8 stays whole.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
      result += escaped;
    } else {
      result += c;
    }
  }
  return result;
}

std::string AvErrorText(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return Printable(text);
}

}  // namespace vasquil_cli
