#include "input/declared_pixels.h"

#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <iterator>
#include <limits>
#include <map>
#include <utility>
#include <vector>

namespace vasquil_cli {
namespace {

uint32_t BigEndian32(const uint8_t* at) {
  return uint32_t{at[0]} << 24 | uint32_t{at[1]} << 16 | uint32_t{at[2]} << 8 | at[3];
}
uint32_t LittleEndian32(const uint8_t* at) {
  return uint32_t{at[3]} << 24 | uint32_t{at[2]} << 16 | uint32_t{at[1]} << 8 | at[0];
}

std::string Size(uint64_t width, uint64_t height) {
  return std::to_string(width) + "x" + std::to_string(height);
}

// QOI: a 14-byte header, one operation for one pixel or a run of up to 62,
// then an 8-byte end mark. The operations must reach every pixel before it.
std::string QoiShortfall(const uint8_t* data, size_t size) {
  constexpr size_t kHeader = 14, kEndMark = 8;
  if (size < kHeader + kEndMark || std::memcmp(data, "qoif", 4) != 0) return "";
  const uint64_t width = BigEndian32(data + 4), height = BigEndian32(data + 8);
  const uint64_t pixels = width * height;
  const size_t end = size - kEndMark;
  uint64_t reached = 0;
  size_t at = kHeader;
  while (reached < pixels && at < end) {
    const uint8_t operation = data[at];
    if (operation == 0xFE) {
      at += 4;  // red, green, blue
    } else if (operation == 0xFF) {
      at += 5;  // and alpha
    } else if ((operation >> 6) == 3) {
      reached += operation & 63;  // a run of one more than this
      at += 1;
    } else if ((operation >> 6) == 2) {
      at += 2;  // a difference in luma and the two chroma against it
    } else {
      at += 1;  // an index into the recent colours, or a small difference
    }
    ++reached;
  }
  if (reached >= pixels && at <= end) return "";
  return "its data holds " + std::to_string(reached) + " of the " + std::to_string(pixels) +
         " pixels its header declares (" + Size(width, height) + ")";
}

// Netpbm: "P1" to "P6", then width, height and (but for the bitmaps) the
// largest value, as decimal numbers between blanks and comments. A number
// the decoder cannot hold wraps around to a smaller picture than declared.
std::string NetpbmShortfall(const uint8_t* data, size_t size) {
  if (size < 3 || data[0] != 'P' || data[1] < '1' || data[1] > '6') return "";
  const int numbers = data[1] == '1' || data[1] == '4' ? 2 : 3;
  const char* names[] = {"width", "height", "largest value"};
  size_t at = 2;
  for (int n = 0; n < numbers; ++n) {
    for (;;) {
      while (at < size && std::isspace(data[at])) ++at;
      if (at >= size || data[at] != '#') break;
      while (at < size && data[at] != '\n' && data[at] != '\r') ++at;
    }
    uint64_t value = 0;
    const size_t start = at;
    while (at < size && std::isdigit(data[at])) {
      value = value * 10 + uint64_t(data[at] - '0');
      if (value > uint64_t{std::numeric_limits<int32_t>::max()}) {
        size_t end = at;
        while (end < size && std::isdigit(data[end])) ++end;
        const std::string digits(reinterpret_cast<const char*>(data + start),
                                 std::min<size_t>(end - start, 20));
        return "its header declares a " + std::string(names[n]) + " of " + digits +
               (end - start > 20 ? "..." : "") + ", more than a picture can have";
      }
      ++at;
    }
    if (at == start) return "";  // the decoder refuses it by itself
  }
  return "";
}

// VP8 (a lossy WebP's picture, or a video frame): a key frame codes a
// luma and a chroma prediction mode for every 16x16 block in its first
// partition, under fixed probabilities that cost more than one bit the
// block; the first partition's stated size must hold that.
std::string Vp8Shortfall(const uint8_t* frame, size_t size) {
  if (size < 10 || (frame[0] & 1) != 0) return "";  // not a key frame
  if (frame[3] != 0x9D || frame[4] != 0x01 || frame[5] != 0x2A) return "";
  const uint32_t tag = uint32_t{frame[0]} | uint32_t{frame[1]} << 8 | uint32_t{frame[2]} << 16;
  const uint64_t firstPartition = tag >> 5;
  const uint64_t width = (frame[6] | frame[7] << 8) & 0x3FFF;
  const uint64_t height = (frame[8] | frame[9] << 8) & 0x3FFF;
  const uint64_t blocks = ((width + 15) / 16) * ((height + 15) / 16);
  if (firstPartition * 8 >= blocks && firstPartition + 10 <= size) return "";
  return "its " + std::to_string(size) + " bytes cannot hold the " + Size(width, height) +
         " picture its header declares";
}

// TIFF: the first picture's strips, uncompressed or deflated, must hold
// its rows (the decoder copies a short strip's rows from beyond its data,
// or inflates what there is and leaves the rest as it was).
class TiffReader {
 public:
  TiffReader(const uint8_t* data, size_t size) : data_(data), size_(size) {
    little_ = size >= 8 && data[0] == 'I' && data[1] == 'I';
  }
  bool Valid() const {
    return size_ >= 8 &&
           ((data_[0] == 'I' && data_[1] == 'I') || (data_[0] == 'M' && data_[1] == 'M')) &&
           Number(2, 2) == 42;
  }
  uint64_t Number(uint64_t at, int bytes) const {
    if (at + bytes > size_) return 0;
    uint64_t value = 0;
    for (int i = 0; i < bytes; ++i) {
      const uint64_t byte = data_[at + (little_ ? bytes - 1 - i : i)];
      value = value << 8 | byte;
    }
    return value;
  }
  // The values of each tag of the first directory.
  std::map<int, std::vector<uint64_t>> FirstDirectory() const {
    std::map<int, std::vector<uint64_t>> tags;
    const uint64_t directory = Number(4, 4);
    const uint64_t count = Number(directory, 2);
    for (uint64_t i = 0; i < count && i < 512; ++i) {
      const uint64_t entry = directory + 2 + 12 * i;
      if (entry + 12 > size_) break;
      const int tag = int(Number(entry, 2));
      const uint64_t type = Number(entry + 2, 2);
      const uint64_t values = Number(entry + 4, 4);
      const int bytes = type == 3 ? 2 : type == 4 ? 4 : 0;  // SHORT or LONG
      if (bytes == 0 || values > 1 << 20) continue;
      const uint64_t at = values * bytes <= 4 ? entry + 8 : Number(entry + 8, 4);
      if (at + values * bytes > size_) continue;
      std::vector<uint64_t>& list = tags[tag];
      for (uint64_t v = 0; v < values; ++v) list.push_back(Number(at + v * bytes, bytes));
    }
    return tags;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  bool little_ = true;
};

uint64_t InflatedBytes(const uint8_t* data, size_t size, uint64_t wanted) {
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) return wanted;
  stream.next_in = const_cast<Bytef*>(data);
  stream.avail_in = static_cast<uInt>(size);
  uint8_t sink[16384];
  uint64_t out = 0;
  int result = Z_OK;
  while (result == Z_OK && out < wanted) {
    stream.next_out = sink;
    stream.avail_out = sizeof sink;
    result = inflate(&stream, Z_NO_FLUSH);
    out += sizeof sink - stream.avail_out;
    if (result == Z_BUF_ERROR ||
        (result == Z_OK && stream.avail_in == 0 && stream.avail_out != 0)) {
      break;
    }
  }
  inflateEnd(&stream);
  return out;
}

std::string TiffShortfall(const uint8_t* data, size_t size) {
  const TiffReader tiff(data, size);
  if (!tiff.Valid()) return "";
  auto tags = tiff.FirstDirectory();
  auto one = [&](int tag, uint64_t otherwise) {
    return tags.count(tag) != 0 && !tags[tag].empty() ? tags[tag][0] : otherwise;
  };
  constexpr int kWidth = 256, kHeight = 257, kBits = 258, kCompression = 259, kOffsets = 273,
                kSamples = 277, kRowsPerStrip = 278, kCounts = 279, kPlanar = 284,
                kSubsampling = 530;
  const uint64_t width = one(kWidth, 0), height = one(kHeight, 0);
  const uint64_t compression = one(kCompression, 1), samples = one(kSamples, 1);
  const bool deflated = compression == 8 || compression == 32946;
  if (width == 0 || height == 0 || (compression != 1 && !deflated) || one(kPlanar, 1) != 1 ||
      tags.count(kOffsets) == 0 || tags.count(kCounts) == 0) {
    return "";  // tiles, planes and other codings: the decoder checks them itself
  }
  if (tags.count(kSubsampling) != 0 && tags[kSubsampling].size() == 2 &&
      (tags[kSubsampling][0] != 1 || tags[kSubsampling][1] != 1)) {
    return "";
  }
  uint64_t bits = 0;
  for (uint64_t sample = 0; sample < samples; ++sample) {
    const auto& list = tags[kBits];
    bits += list.empty() ? 1 : list[std::min<size_t>(sample, list.size() - 1)];
  }
  const uint64_t rowBytes = (width * bits + 7) / 8;
  const uint64_t rowsPerStrip = std::min(one(kRowsPerStrip, height), height);
  const auto& offsets = tags[kOffsets];
  const auto& counts = tags[kCounts];
  if (rowsPerStrip == 0 || offsets.size() != counts.size() ||
      offsets.size() != (height + rowsPerStrip - 1) / rowsPerStrip) {
    return "";
  }
  uint64_t rowsHeld = 0;
  for (size_t strip = 0; strip < offsets.size(); ++strip) {
    const uint64_t rows = std::min(rowsPerStrip, height - strip * rowsPerStrip);
    const uint64_t start = std::min<uint64_t>(offsets[strip], size);
    const uint64_t bytes = std::min<uint64_t>(counts[strip], size - start);
    const uint64_t held =
        deflated ? InflatedBytes(data + start, size_t(bytes), rows * rowBytes) : bytes;
    if (held < rows * rowBytes) {
      rowsHeld += held / rowBytes;
      return "its strips hold " + std::to_string(rowsHeld) + " of the " + std::to_string(height) +
             " rows its header declares";
    }
    rowsHeld += rows;
  }
  return "";
}

// GIF: a screen that the first frame's image paints and the background
// fills. An LZW code of 12 bits paints at most 4096 pixels (2731 a byte),
// so a screen of many
// more pixels than the data could paint is a picture made of nothing;
// such screens are refused only where they would take a great deal of
// memory (from 16 million pixels), so that small images on a larger
// screen still pass.
std::string GifShortfall(const uint8_t* data, size_t size) {
  if (size < 10 || std::memcmp(data, "GIF8", 4) != 0) return "";
  const uint64_t width = data[6] | data[7] << 8, height = data[8] | data[9] << 8;
  constexpr uint64_t kLargeScreen = uint64_t{1} << 24, kMostPixelsPerByte = 2731;
  if (width * height < kLargeScreen || width * height <= kMostPixelsPerByte * size) return "";
  return "its " + std::to_string(size) + " bytes cannot paint the " + Size(width, height) +
         " screen its header declares";
}

// Sun raster: a 32-byte header, a colour map, then rows padded to 16 bits
// or their run-length code, whose length the header states.
std::string SunRasterShortfall(const uint8_t* data, size_t size) {
  if (size < 32 || BigEndian32(data) != 0x59A66A95) return "";
  const uint64_t width = BigEndian32(data + 4), height = BigEndian32(data + 8);
  const uint64_t depth = BigEndian32(data + 12), length = BigEndian32(data + 16);
  const uint64_t type = BigEndian32(data + 20), mapBytes = BigEndian32(data + 28);
  constexpr uint64_t kRunLength = 2;
  if (width == 0 || height == 0 || depth == 0) return "";
  const uint64_t held = size - std::min<uint64_t>(size, 32 + mapBytes);
  if (type == kRunLength) {
    if (held >= length) return "";
    return "its data holds " + std::to_string(held) + " of the " + std::to_string(length) +
           " bytes its header declares";
  }
  const uint64_t rowBytes = (width * depth + 15) / 16 * 2;
  if (held >= rowBytes * height) return "";
  return "its data holds " + std::to_string(held / rowBytes) + " of the " + std::to_string(height) +
         " rows its header declares";
}

// OpenEXR (scan lines): after the header's attributes, a table with the
// place of every chunk of lines; each chunk must lie within the file.
std::string ExrShortfall(const uint8_t* data, size_t size) {
  if (size < 8 || LittleEndian32(data) != 20000630) return "";
  size_t at = 8;
  int64_t top = 0, bottom = -1;
  int compression = -1;
  while (at < size && data[at] != 0) {
    const auto* name = reinterpret_cast<const char*>(data + at);
    const size_t nameEnd = std::find(data + at, data + size, 0) - data;
    const size_t typeEnd = std::find(data + std::min(nameEnd + 1, size), data + size, 0) - data;
    if (typeEnd + 5 > size) return "";
    const uint64_t bytes = LittleEndian32(data + typeEnd + 1);
    const size_t value = typeEnd + 5;
    if (value + bytes > size) return "";
    if (std::strcmp(name, "tiles") == 0) return "";  // tiles: the decoder checks them
    if (std::strcmp(name, "compression") == 0 && bytes == 1) compression = data[value];
    if (std::strcmp(name, "dataWindow") == 0 && bytes == 16) {
      top = int32_t(LittleEndian32(data + value + 4));
      bottom = int32_t(LittleEndian32(data + value + 12));
    }
    at = value + bytes;
  }
  // Lines a chunk: no compression, RLE and ZIPS 1; ZIP and PXR24 16; PIZ,
  // B44 and B44A, DWAA 32; DWAB 256.
  constexpr int kLines[] = {1, 1, 1, 16, 32, 16, 32, 32, 32, 256};
  if (compression < 0 || compression >= int(std::size(kLines)) || bottom < top) return "";
  const uint64_t height = uint64_t(bottom - top + 1);
  const uint64_t chunks = (height + kLines[compression] - 1) / kLines[compression];
  const size_t table = at + 1;
  if (table + chunks * 8 > size) return "its offset table is cut short";
  for (uint64_t chunk = 0; chunk < chunks; ++chunk) {
    const uint64_t place = uint64_t{LittleEndian32(data + table + chunk * 8)} |
                           uint64_t{LittleEndian32(data + table + chunk * 8 + 4)} << 32;
    if (place > size - 8 || place + 8 + LittleEndian32(data + place + 4) > size) {
      return "its data holds " + std::to_string(chunk) + " of the " + std::to_string(chunks) +
             " chunks of lines its header declares";
    }
  }
  return "";
}

// WebP: a RIFF file whose "VP8 " chunk holds a VP8 key frame.
std::string WebpShortfall(const uint8_t* data, size_t size) {
  if (size < 20 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WEBP", 4) != 0) {
    return "";
  }
  for (size_t at = 12; at + 8 <= size;) {
    const uint64_t length = LittleEndian32(data + at + 4);
    if (std::memcmp(data + at, "VP8 ", 4) == 0) {
      return Vp8Shortfall(data + at + 8, size_t(std::min<uint64_t>(length, size - at - 8)));
    }
    at += 8 + size_t(std::min<uint64_t>(length + (length & 1), size));
  }
  return "";
}

}  // namespace

std::string DeclaredPixelsShortfall(AVCodecID codec, const uint8_t* data, size_t size) {
  using Shortfall = std::string (*)(const uint8_t*, size_t);
  static const std::pair<AVCodecID, Shortfall> kChecks[] = {
      {AV_CODEC_ID_QOI, QoiShortfall},    {AV_CODEC_ID_PPM, NetpbmShortfall},
      {AV_CODEC_ID_PGM, NetpbmShortfall}, {AV_CODEC_ID_PGMYUV, NetpbmShortfall},
      {AV_CODEC_ID_PBM, NetpbmShortfall}, {AV_CODEC_ID_WEBP, WebpShortfall},
      {AV_CODEC_ID_VP8, Vp8Shortfall},    {AV_CODEC_ID_TIFF, TiffShortfall},
      {AV_CODEC_ID_GIF, GifShortfall},    {AV_CODEC_ID_SUNRAST, SunRasterShortfall},
      {AV_CODEC_ID_EXR, ExrShortfall},
  };
  if (data == nullptr) return "";
  for (const auto& [known, check] : kChecks) {
    if (known == codec) return check(data, size);
  }
  return "";
}

}  // namespace vasquil_cli
