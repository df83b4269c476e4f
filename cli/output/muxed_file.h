// The file a muxer writes: opened as exactly the file named, its header
// written, and its trailer written and the file closed at the end, with
// the lines a failure of each gives.
#pragma once

#include <optional>
#include <string>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
}

#include "common/failure.h"

namespace vasquil_cli {

// Opens `temporary` for `format` and writes the header. A header the muxer
// refuses names the stream of `from` it refuses, by `streamMap` (input
// stream -> output stream, or -1; `videoIndex` is the cleaned video).
// `name` and `container` are the output's, for the lines.
std::optional<Failure> StartMuxedFile(AVFormatContext* format, const std::string& temporary,
                                      const AVFormatContext* from, int videoIndex,
                                      const std::vector<int>& streamMap, const std::string& name,
                                      const std::string& container);

// Writes the trailer and closes the file.
std::optional<Failure> FinishMuxedFile(AVFormatContext* format, const std::string& name);

}  // namespace vasquil_cli
