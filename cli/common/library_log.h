// ffmpeg's libraries log to standard error by themselves; the tool keeps
// their words instead: the last error from the writing side explains a
// refusal; on the reading side, an error that a decoder logs for a packet
// marks that packet of its own input as damaged (many decoders mend damage
// without a flag), and a refused picture size says which size it was.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "common/failure.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace vasquil_cli {

// Routes the libraries' log into this module; nothing reaches the terminal.
void CaptureLibraryLog();

// What the log says of one input's reading, for the damage that its
// decoder mends without a flag or an error code: the earliest packet (in
// the order they were sent to the decoder) whose decoding logged an error,
// and the picture size the decoder refused, if any. A decoder whose opaque
// points to one (as a ReadingLog*) has its errors counted there; before each
// packet is sent, the decoder's reordered_opaque must be set to the
// packet's number: each frame thread's copy of the context holds the
// number of the packet it decodes.
struct ReadingLog {
  static constexpr int64_t kNone = INT64_MAX;
  std::atomic<int64_t> firstDamagedPacket{kNone};
  std::atomic<int64_t> refusedWidth{0};
  std::atomic<int64_t> refusedHeight{0};
  // The packet the demuxer reads next: its errors are counted against it.
  int64_t nextPacket = 0;
};

// While it lives, the demuxer's log on this thread goes to `log`.
class DemuxerWatch {
 public:
  explicit DemuxerWatch(ReadingLog* log);
  ~DemuxerWatch();
  DemuxerWatch(const DemuxerWatch&) = delete;
  DemuxerWatch& operator=(const DemuxerWatch&) = delete;

 private:
  ReadingLog* previous_;
};

// Some libraries that ffmpeg wraps (libjxl) write to the error stream by
// themselves, past ffmpeg's log. While one of these lives, what anything
// writes to the error stream is dropped; the tool's own lines come later.
class ErrorStreamSilenced {
 public:
  explicit ErrorStreamSilenced(bool silence = true);
  ~ErrorStreamSilenced();
  ErrorStreamSilenced(const ErrorStreamSilenced&) = delete;
  ErrorStreamSilenced& operator=(const ErrorStreamSilenced&) = delete;

 private:
  int saved_ = -1;
};

// The last error line a muxer or encoder logged, made printable; empty if none.
std::string LastWritingError();

// "NAME: WHAT (REASON)" for writing `name` that failed with `code`: the
// library's own words where it logged some, else the code's meaning (and
// always the code's for a full disk or a failed device).
Failure WritingFailure(const std::string& name, const std::string& what, int code);

}  // namespace vasquil_cli
