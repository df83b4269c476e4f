// Which of the input's streams besides the cleaned video an output takes, as
// ffmpeg's users choose them: -an, -sn and -dn leave out every stream of a
// kind, and --map picks streams by ffmpeg's stream specifiers ("a", "s:1",
// "m:language:fre", "2", with or without the input's "0:"), "-" before one
// leaving those out, "?" after one letting it match nothing.
#pragma once

#include <string>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
}

#include "common/failure.h"

namespace vasquil_cli {

struct StreamChoice {
  bool noSound = false;      // -an
  bool noSubtitles = false;  // -sn
  bool noData = false;       // -dn
  // Each --map as given. With none that picks streams, every stream is taken
  // before those that leave streams out apply.
  std::vector<std::string> maps;

  bool everything() const { return !noSound && !noSubtitles && !noData && maps.empty(); }
};

// Whether `map` reads as a --map at all (before a file is there to match).
bool IsStreamMap(const std::string& map);

// For each stream of `format`: true where the choice leaves it out. The
// cleaned video stream `videoIndex` is always written. A map that matches
// no stream (without "?"), or that is no stream specifier, is a failure of
// the bad command line's status naming it and `inputName`.
Result<std::vector<bool>> LeftOutStreams(const AVFormatContext* format, int videoIndex,
                                         const StreamChoice& choice, const std::string& inputName);

}  // namespace vasquil_cli
