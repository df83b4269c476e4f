// The parts of a video, cleaned apart with --part, put together again into
// one file: the parts' video packets copied as they are, each part's moved
// to where its frames lie in the whole, and the whole's other streams,
// chapters and tags copied from it, interleaved by time. Nothing is
// decoded or encoded.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/failure.h"
#include "output/stream_choice.h"

namespace vasquil_cli {

struct JoinRequest {
  std::vector<std::string> parts;  // in order: part 1 of N first
  std::string source;              // the video they were cut from
  std::string output;
  StreamChoice streams;  // the source's streams the output takes besides the video
};

// A failure names the file at fault: a part missing, out of place, of
// another video or encoded otherwise than the first. On failure no output
// is left behind. What the output leaves out of the source goes to
// `notices`, a line each.
std::optional<Failure> JoinParts(const JoinRequest& request, std::vector<std::string>* notices);

}  // namespace vasquil_cli
