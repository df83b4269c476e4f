// The few places where a picture's metadata is carried as its bytes rather
// than through Exiv2, which would lose or spoil it: a JPEG's JFIF and EXIF
// segments, kept whole from a JPEG (a camera's MakerNote points into its
// EXIF by offsets, which a rewrite breaks), a PNG's ICC profile chunk named
// as PNG requires (Exiv2 0.27 writes it without a name, which libpng and
// the programs built on it reject), and the size of an XMP packet's widest
// element, which the XMP toolkit parses in a time that grows with its
// square.
#pragma once

#include <cstddef>
#include <string>

#include "output/file_bytes.h"

namespace vasquil_cli {

// The JFIF (APP0) and EXIF (APP1) segments of the JPEG `source`, each whole
// with its marker, put in `jpeg` right after its start of image in place of
// its own; false when `jpeg` is no JPEG. Those `source` lacks are left.
bool CarryJpegHeadSegments(const Bytes& source, Bytes* jpeg);
// Whether `jpeg` has a JFIF or an EXIF segment.
bool HasJpegHeadSegments(const Bytes& jpeg);

// The PNG `source`'s chunk of this type (pHYs: its resolution, which the
// decoder hands on only as an aspect) put in `png` in place of its own;
// false when either is no PNG or `source` has none.
bool CarryPngChunk(const Bytes& source, const char* type, Bytes* png);

// The keyword of a PNG's ICC profile chunk; empty when it has none.
std::string PngIccName(const Bytes& png);
// Gives the PNG's ICC profile chunk `name` where its own keyword is no
// valid PNG keyword; false when `png` is no PNG or the chunk is cut.
bool NamePngIccProfile(const std::string& name, Bytes* png);
// Whether `keyword` is one PNG allows: 1 to 79 printable Latin-1
// characters, no space at either end, none doubled.
bool ValidPngKeyword(const std::string& keyword);

// The most properties (child elements and attributes) any one element of
// the XMP packets in `data` holds; packets are found as XMP's own packet
// scanning finds them, by their x:xmpmeta element.
size_t WidestXmpElement(const uint8_t* data, size_t size);

}  // namespace vasquil_cli
