// The part of a video that --start, --duration and --frames choose: the
// frames and packets inside it are kept, with their timestamps moved back
// by --start so that the part starts where the file does.
#pragma once

#include <cstdint>
#include <optional>

#include "common/saturated_time.h"
#include "input/video_parts.h"

extern "C" {
#include <libavformat/avformat.h>
}

namespace vasquil_cli {

// The part asked for: from `startMicroseconds` after the file's start, for
// `durationMicroseconds` or `frames`; each unset when not asked.
struct SpanOptions {
  std::optional<int64_t> startMicroseconds;
  std::optional<int64_t> durationMicroseconds;
  std::optional<int64_t> frames;
  // Or one of the parts a video is cut into at frame boundaries.
  std::optional<PartChoice> part;
};

class TimeSpan {
 public:
  TimeSpan(const SpanOptions& asked, const AVFormatContext* format, const AVStream* video);

  // Whether any option narrows the video.
  bool narrowed() const { return narrowed_; }
  int64_t start() const { return start_; }    // microseconds after the file's start
  int64_t origin() const { return origin_; }  // the file's start, microseconds
  // How long the part lasts, microseconds from start(): the duration, or
  // the time the frames take at the video's rate; none to the file's end.
  std::optional<int64_t> length() const { return packetsEnd_; }
  // Where a timestamp in `timeBase` falls: before the part, in it or after it.
  bool Before(int64_t timestamp, AVRational timeBase) const;
  bool After(int64_t timestamp, AVRational timeBase) const;
  // The frames the part holds at this frame rate, where that is known.
  std::optional<int64_t> FrameCount(AVRational frameRate) const;
  // Whether the part holds no more frames after `written` of them.
  bool Full(int64_t written) const { return frames_ && written >= *frames_; }
  // A packet's timestamps, moved back by --start; false for one outside.
  // A packet that `lasts` (a subtitle) and is still showing at --start is
  // kept from there, for what is left of its duration, and one that still
  // shows at the part's end only until then.
  bool Keep(AVPacket* packet, AVRational timeBase, bool lasts = false) const;
  // A frame's timestamp in `timeBase`, moved back by --start.
  int64_t Moved(int64_t timestamp, AVRational timeBase) const;

 private:
  bool narrowed_ = false;
  int64_t origin_ = 0;  // the file's start, microseconds
  int64_t start_ = 0;
  std::optional<int64_t> duration_;
  std::optional<int64_t> frames_;
  // Where the other streams' packets end: the duration, or the time the
  // frames last at the video's rate.
  std::optional<int64_t> packetsEnd_;
};

}  // namespace vasquil_cli
