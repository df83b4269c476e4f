// A part of a video cut at frame boundaries, written to be joined again:
// its video alone (the join takes the other streams, the chapters and the
// file's tags from the whole), its timestamps starting at 0, a tag that
// says which part it is, and every frame lasting up to the next, the last
// up to where the next part begins, so that the parts' lengths add up to
// the whole's.
#pragma once

#include <cstdint>
#include <string>

namespace vasquil_cli {

// The tag of a part's file: "K/N".
inline constexpr const char* kPartTag = "VASQUIL_PART";

struct PartWriting {
  std::string label;  // "K/N"
  int64_t end = 0;    // where its last frame ends, in the input stream's time base
};

}  // namespace vasquil_cli
