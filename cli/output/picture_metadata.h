// A picture's metadata carried from the input to the cleaned output with
// Exiv2: EXIF (Orientation included: the pixels are written as they were
// read, not turned), XMP, IPTC and the ICC profile, in the formats that hold
// them (JPEG, PNG, TIFF, WebP).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/failure.h"

namespace vasquil_cli {

// Writes the metadata of the picture at `source` (read from `sourceBytes`,
// all of its file, where they are given) into the picture just written at
// `written`; `target` is the output's name, for the lines.
// Returns the line that says what the output's format cannot hold (empty
// when it holds all), or a failure when metadata that the output holds
// could not be copied.
Result<std::string> CopyPictureMetadata(const std::string& source,
                                        const std::vector<uint8_t>* sourceBytes,
                                        const std::string& written, const std::string& target);

// The EXIF Orientation of the picture at `path` (read from `bytes`, all of
// its file, where they are given), 1 to 8; 1 (as stored) when it has none
// or Exiv2 cannot read it.
int PictureOrientation(const std::string& path, const std::vector<uint8_t>* bytes = nullptr);

// The picture's size as its header gives it, without decoding it (nor, for
// PNG, JPEG and WebP, reading its metadata); false for a file Exiv2 does
// not read.
bool PictureSize(const std::string& path, int* width, int* height);

}  // namespace vasquil_cli
