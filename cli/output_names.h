// What an output's name asks for, checked before anything is read or
// written: a picture by its extension, or a single-file video container.
#pragma once

#include <string>

namespace vasquil_cli {

// .png, .bmp, .tif, .tiff, .webp, .jpg, .jpeg (any case).
bool IsPictureName(const std::string& path);

// False, with the reason, for a name no container is known for and for
// outputs that would write further files beside it (playlists, segments,
// image sequences).
bool CheckVideoName(const std::string& path, std::string* error);

// False when the two names lead to one file (the same path, a link to it,
// or another spelling of it).
bool SameFile(const std::string& a, const std::string& b);

}  // namespace vasquil_cli
