/*
 * Finds a picture's width and height with small positioned reads, so the cost does not grow with
 * the pixel data. HeaderPictureSize picks the format from the first 24 bytes, takes a PNG's size
 * straight from them, and passes the open descriptor on for JPEG and WebP, whose helpers read
 * again at offsets of their own. The sizes count only when the function returns true.
 */
#include "output/picture_header.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

namespace vasquil_cli {
namespace {

// Reads `size` bytes at `offset`; false when the file has fewer.
bool ReadAt(int file, uint64_t offset, uint8_t* into, size_t size) {
  for (size_t done = 0; done < size;) {
    // pread may return less than asked, so the loop goes on from what it has; 0 (end of file) and
    // an error both end it.
    const ssize_t got = pread(file, into + done, size - done, off_t(offset + done));
    if (got <= 0) return false;
    done += size_t(got);
  }
  return true;
}

uint32_t Big16(const uint8_t* at) {
  return uint32_t(at[0]) << 8 | at[1];
}
uint32_t Big32(const uint8_t* at) {
  return Big16(at) << 16 | Big16(at + 2);
}
uint32_t Little16(const uint8_t* at) {
  return uint32_t(at[1]) << 8 | at[0];
}
uint32_t Little24(const uint8_t* at) {
  return uint32_t(at[2]) << 16 | Little16(at);
}

// The frame header (SOF0 to SOF15, not DHT, JPG or DAC) past the segments
// before it.
bool JpegSize(int file, int* width, int* height) {
  uint8_t head[9];
  // A real JPEG has a few dozen segments before its frame header; a file
  // of fill bytes or empty segments is left to Exiv2.
  constexpr int kMostSteps = 1 << 14;
  // Fill bytes use up steps too, so the reads stay bounded whatever the file holds.
  for (uint64_t at = 2, step = 0; step < kMostSteps; ++step) {
    if (!ReadAt(file, at, head, 4) || head[0] != 0xff) return false;
    const uint8_t marker = head[1];
    if (marker == 0xff) {
      ++at;
      continue;
    }
    if (marker == 0xd9 || marker == 0xda) return false;
    const uint32_t length = Big16(head + 2);
    if (length < 2) return false;
    if (marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc) {
      if (!ReadAt(file, at, head, 9)) return false;
      *height = int(Big16(head + 5));
      *width = int(Big16(head + 7));
      return true;
    }
    // The length counts its own two bytes but not the marker: a segment at 2 with length 16 puts
    // the next marker at 20.
    at += 2 + length;
  }
  return false;
}

bool WebpSize(int file, int* width, int* height) {
  uint8_t head[30];
  if (!ReadAt(file, 0, head, sizeof head)) return false;
  if (std::memcmp(head + 12, "VP8X", 4) == 0) {
    *width = int(Little24(head + 24) + 1);
    *height = int(Little24(head + 27) + 1);
    return true;
  }
  // Two 14-bit fields, each one less than the size: bytes 7f c2 77 00 give 0x77c27f, so 639 + 1 by
  // 479 + 1, or 640 by 480.
  if (std::memcmp(head + 12, "VP8L", 4) == 0 && head[20] == 0x2f) {
    const uint32_t bits = uint32_t(head[21]) | uint32_t(head[22]) << 8 | uint32_t(head[23]) << 16 |
                          uint32_t(head[24]) << 24;
    *width = int((bits & 0x3fff) + 1);
    *height = int(((bits >> 14) & 0x3fff) + 1);
    return true;
  }
  if (std::memcmp(head + 12, "VP8 ", 4) == 0 && head[23] == 0x9d && head[24] == 0x01 &&
      head[25] == 0x2a) {
    *width = int(Little16(head + 26) & 0x3fff);
    *height = int(Little16(head + 28) & 0x3fff);
    return true;
  }
  return false;
}

}  // namespace

bool HeaderPictureSize(const std::string& path, int* width, int* height) {
  const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (file < 0) return false;
  uint8_t head[24];
  bool known = false;
  if (ReadAt(file, 0, head, sizeof head)) {
    // The mask drops the top bit, so the conversion to int cannot turn negative.
    if (std::memcmp(head, "\x89PNG\r\n\x1a\n", 8) == 0 && std::memcmp(head + 12, "IHDR", 4) == 0) {
      *width = int(Big32(head + 16) & 0x7fffffff);
      *height = int(Big32(head + 20) & 0x7fffffff);
      known = true;
    } else if (head[0] == 0xff && head[1] == 0xd8) {
      known = JpegSize(file, width, height);
    } else if (std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "WEBP", 4) == 0) {
      known = WebpSize(file, width, height);
    }
  }
  close(file);
  // `known` is tested first, as the sizes may never have been set without it.
  return known && *width > 0 && *height > 0;
}

}  // namespace vasquil_cli
