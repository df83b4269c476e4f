// What one input's decoder is watched with: what the libraries' log says of
// its reading (ReadingLog), and its memory budget: however many threads
// decode, and whatever size the stream turns out to have, its frames hold
// no more bytes at once than the budget, and a frame past it is refused.
#pragma once

#include <atomic>
#include <cstdint>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include "common/library_log.h"

namespace vasquil_cli {

struct ReadingWatch : ReadingLog {
  // The bytes of the decoder's frames alive (on all its threads) and how
  // many it may hold; whether a frame was refused for that.
  std::atomic<int64_t> frameBytes{0};
  int64_t frameByteLimit = INT64_MAX;
  std::atomic<bool> overFrameBytes{false};
};

// Before the decoder is opened: its log goes to `watch`, and its frames are
// reserved within `watch`'s budget.
void WatchDecoder(AVCodecContext* decoder, ReadingWatch* watch);

}  // namespace vasquil_cli
