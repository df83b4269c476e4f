/*
 * Edits JPEG and PNG files as plain bytes in memory, and measures XMP without parsing it as XML.
 * JpegHeadSegments and PngChunk walk a file's structure and give back spans of offset and size,
 * which the other functions test, copy or replace. A walk stops at the first length that runs past
 * the buffer, so a span lies wholly inside the bytes it was found in. Spans describe the layout
 * before an edit, so they are found first and the buffer is changed last.
 */
#include "output/picture_segments.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

namespace vasquil_cli {
namespace {

// Holds offsets and not pointers, so it can be applied to a vector whose storage has moved; it
// still names the wrong bytes once something before it changes size.
struct Span {
  size_t offset = 0;
  size_t size = 0;
};

uint32_t BigEndian32(const uint8_t* at) {
  return uint32_t(at[0]) << 24 | uint32_t(at[1]) << 16 | uint32_t(at[2]) << 8 | at[3];
}

void PutBigEndian32(uint32_t value, uint8_t* at) {
  at[0] = uint8_t(value >> 24);
  at[1] = uint8_t(value >> 16);
  at[2] = uint8_t(value >> 8);
  at[3] = uint8_t(value);
}

bool StartsWith(const Bytes& bytes, size_t at, const char* text, size_t size) {
  return at + size <= bytes.size() && std::memcmp(bytes.data() + at, text, size) == 0;
}

// The segments before a JPEG's image data, in order; empty for no JPEG.
// Each span covers the marker, the length and the payload.
std::vector<Span> JpegHeadSegments(const Bytes& jpeg) {
  std::vector<Span> segments;
  if (jpeg.size() < 4 || jpeg[0] != 0xff || jpeg[1] != 0xd8) return segments;
  for (size_t at = 2; at + 4 <= jpeg.size();) {
    if (jpeg[at] != 0xff) break;
    const uint8_t marker = jpeg[at + 1];
    if (marker == 0xff) {  // fill byte
      ++at;
      continue;
    }
    // Start of scan or end of image: what follows is the picture.
    if (marker == 0xda || marker == 0xd9) break;
    const size_t length = size_t(jpeg[at + 2]) << 8 | jpeg[at + 3];
    // The length includes its own two bytes, so less than 2 is malformed. Segments found before a
    // bad one are still returned.
    if (length < 2 || at + 2 + length > jpeg.size()) break;
    segments.push_back({at, 2 + length});
    at += 2 + length;
  }
  return segments;
}

bool IsJfif(const Bytes& jpeg, const Span& segment) {
  return jpeg[segment.offset + 1] == 0xe0 && StartsWith(jpeg, segment.offset + 4, "JFIF\0", 5);
}

// The marker alone is not enough, since XMP in a JPEG uses APP1 as well; the six-byte tag tells
// them apart.
bool IsExif(const Bytes& jpeg, const Span& segment) {
  return jpeg[segment.offset + 1] == 0xe1 && StartsWith(jpeg, segment.offset + 4, "Exif\0\0", 6);
}

std::optional<Span> FirstSegment(const Bytes& jpeg, bool (*kind)(const Bytes&, const Span&)) {
  for (const Span& segment : JpegHeadSegments(jpeg)) {
    if (kind(jpeg, segment)) return segment;
  }
  return std::nullopt;
}

constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

// The chunk of this type: its span from the length field to the CRC.
std::optional<Span> PngChunk(const Bytes& png, const char* type) {
  if (png.size() < 8 || std::memcmp(png.data(), kPngSignature, 8) != 0) return std::nullopt;
  for (size_t at = 8; at + 12 <= png.size();) {
    const size_t length = BigEndian32(png.data() + at);
    // The loop's condition keeps this subtraction from wrapping below zero; adding to `length`
    // instead could overflow where size_t is 32 bits. The 12 bytes are length, type and CRC.
    if (length > png.size() - at - 12) return std::nullopt;
    if (std::memcmp(png.data() + at + 4, type, 4) == 0) return Span{at, length + 12};
    at += length + 12;
  }
  return std::nullopt;
}

}  // namespace

bool HasJpegHeadSegments(const Bytes& jpeg) {
  return FirstSegment(jpeg, IsJfif) || FirstSegment(jpeg, IsExif);
}

bool CarryJpegHeadSegments(const Bytes& source, Bytes* jpeg) {
  if (jpeg->size() < 4 || (*jpeg)[0] != 0xff || (*jpeg)[1] != 0xd8) return false;
  Bytes head;
  // The order here is the order in the output: JFIF first, then EXIF. Only the first segment of
  // each kind is taken.
  for (auto kind : {IsJfif, IsExif}) {
    const std::optional<Span> carried = FirstSegment(source, kind);
    const std::optional<Span> own = FirstSegment(*jpeg, kind);
    const std::optional<Span> kept = carried ? carried : own;
    if (!kept) continue;
    const Bytes& from = carried ? source : *jpeg;
    head.insert(head.end(), from.begin() + long(kept->offset),
                from.begin() + long(kept->offset + kept->size));
  }
  Bytes rest(jpeg->begin(), jpeg->begin() + 2);
  rest.insert(rest.end(), head.begin(), head.end());
  // `at` marks the end of what has been dealt with. Each pass copies the bytes between the last
  // dropped segment and this one, so other segments and fill bytes stay in order, while every JFIF
  // and EXIF segment found is dropped, duplicates included.
  size_t at = 2;
  for (const Span& segment : JpegHeadSegments(*jpeg)) {
    if (IsJfif(*jpeg, segment) || IsExif(*jpeg, segment)) {
      rest.insert(rest.end(), jpeg->begin() + long(at), jpeg->begin() + long(segment.offset));
      at = segment.offset + segment.size;
    }
  }
  rest.insert(rest.end(), jpeg->begin() + long(at), jpeg->end());
  jpeg->swap(rest);
  return true;
}

bool CarryPngChunk(const Bytes& source, const char* type, Bytes* png) {
  const std::optional<Span> carried = PngChunk(source, type);
  const std::optional<Span> own = PngChunk(*png, type);
  // `png` must already have such a chunk, as its place is where the new one goes; without one it
  // is left unchanged.
  if (!carried || !own) return false;
  const Bytes chunk(source.begin() + long(carried->offset),
                    source.begin() + long(carried->offset + carried->size));
  // The chunk was copied out with its length and CRC, so nothing has to be recomputed. Erasing
  // leaves own->offset valid, since only bytes from there on move.
  png->erase(png->begin() + long(own->offset), png->begin() + long(own->offset + own->size));
  png->insert(png->begin() + long(own->offset), chunk.begin(), chunk.end());
  return true;
}

bool ValidPngKeyword(const std::string& keyword) {
  if (keyword.empty() || keyword.size() > 79) return false;
  if (keyword.front() == ' ' || keyword.back() == ' ') return false;
  for (size_t i = 0; i < keyword.size(); ++i) {
    const auto c = static_cast<unsigned char>(keyword[i]);
    // Bytes 127 to 160 are refused: the control codes and the no-break space.
    if (!((c >= 32 && c <= 126) || c >= 161)) return false;
    if (c == ' ' && i > 0 && keyword[i - 1] == ' ') return false;
  }
  return true;
}

std::string PngIccName(const Bytes& png) {
  const std::optional<Span> chunk = PngChunk(png, "iCCP");
  if (!chunk) return "";
  const auto* data = reinterpret_cast<const char*>(png.data() + chunk->offset + 8);
  const size_t length = chunk->size - 12;
  // The search for the terminator stops at the chunk's data or at 80 bytes, one more than a
  // keyword may have, so an overlong name comes back with 80 characters and fails ValidPngKeyword.
  return std::string(data, strnlen(data, std::min<size_t>(length, 80)));
}

bool NamePngIccProfile(const std::string& name, Bytes* png) {
  const std::optional<Span> chunk = PngChunk(*png, "iCCP");
  if (!chunk) return false;
  const std::string own = PngIccName(*png);
  if (ValidPngKeyword(own)) return true;
  const size_t length = chunk->size - 12;
  const uint8_t* data = png->data() + chunk->offset + 8;
  const size_t nameEnd = own.size();
  if (nameEnd >= length) return false;  // no end to the name: cut
  // The new data: the name, its terminator, then the method and profile.
  Bytes chunkBytes(8);
  // The first four bytes stay zero until the data's length is known.
  std::memcpy(chunkBytes.data() + 4, "iCCP", 4);
  chunkBytes.insert(chunkBytes.end(), name.begin(), name.end());
  chunkBytes.insert(chunkBytes.end(), data + nameEnd, data + length);
  // The length leaves out itself and the type. With an empty old name, 100 bytes of data and the
  // new name "ICC Profile" (11 bytes), it becomes 111.
  PutBigEndian32(uint32_t(chunkBytes.size() - 8), chunkBytes.data());
  // A PNG chunk's CRC covers the type and the data but not the length, hence the start at 4.
  const uLong crc = crc32(crc32(0L, Z_NULL, 0), chunkBytes.data() + 4, uInt(chunkBytes.size() - 4));
  chunkBytes.resize(chunkBytes.size() + 4);
  PutBigEndian32(uint32_t(crc), chunkBytes.data() + chunkBytes.size() - 4);
  // `data` points into `png`, so the erase has to come after the last copy from it.
  png->erase(png->begin() + long(chunk->offset), png->begin() + long(chunk->offset + chunk->size));
  png->insert(png->begin() + long(chunk->offset), chunkBytes.begin(), chunkBytes.end());
  return true;
}

size_t WidestXmpElement(const uint8_t* data, size_t size) {
  const auto* text = reinterpret_cast<const char*>(data);
  const char* end = text + size;
  static constexpr char kStart[] = "<x:xmpmeta";
  size_t widest = 0;
  for (const char* at = text; at < end;) {
    // One buffer may hold several packets; after each the search resumes where that packet ended.
    at = std::search(at, end, kStart, kStart + sizeof kStart - 1);
    if (at == end) break;
    // Each open element's count of properties so far.
    std::vector<size_t> open;
    for (; at < end; ++at) {
      if (*at != '<') continue;
      const char* close = std::find(at, end, '>');
      if (close == end) return widest;  // cut: nothing after it to count
      const char kind = at + 1 < end ? at[1] : '\0';
      if (kind == '?' || kind == '!') {
        at = close;
        continue;
      }
      if (kind == '/') {
        if (!open.empty()) open.pop_back();
        at = close;
        if (open.empty()) break;  // the packet's end
        continue;
      }
      // A child counts towards its parent as soon as it opens. In <a x="1"><b/><c/></a>, `a`
      // starts at 1 and reaches 3 with its two children.
      if (!open.empty()) widest = std::max(widest, ++open.back());
      // Its attributes are properties too (rdf:Description's short form).
      const size_t attributes = size_t(std::count(at, close, '='));
      // Checked here as well, because a self-closing element is never pushed and its attributes
      // would otherwise go uncounted.
      widest = std::max(widest, attributes);
      if (close[-1] != '/') open.push_back(attributes);
      at = close;
    }
  }
  return widest;
}

}  // namespace vasquil_cli
