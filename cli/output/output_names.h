// What an output's name asks for, checked before anything is read or
// written: a picture by its extension, or a single-file video container.
#pragma once

#include <optional>
#include <string>

#include "common/failure.h"

namespace vasquil_cli {

// A name whose extension is one of PictureFormats()' (any case).
bool IsPictureName(const std::string& path);

// The container or format as users call it: the name's extension, "MP4"
// for out.mp4; "this container" for a name without one.
std::string ContainerLabel(const std::string& path);

// A failure for a name no container is known for and for outputs that
// would write further files beside it (playlists, segments, image
// sequences).
std::optional<Failure> CheckVideoName(const std::string& path);

}  // namespace vasquil_cli
