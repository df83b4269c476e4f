// Telling what an input file is before anything is cleaned: a picture, a
// video, or something to refuse with a reason.
#pragma once

#include <string>

#include "video_probe.h"

namespace vasquil_cli {

enum class InputKind { kPicture, kVideo, kRefused };

// For a video also fills `info`. `error` names the file and says why.
InputKind ClassifyInput(const std::string& path, VideoInfo* info, std::string* error);

}  // namespace vasquil_cli
