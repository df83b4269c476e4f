/*
 * Turns the asked start, duration and frame count into tests and shifts on timestamps. The
 * constructor settles the limits in microseconds and the methods only read them: Before and After
 * place a timestamp, Moved shifts one, and Keep does both for a packet, trimming it where needed.
 * Times are compared with the file's own start taken off, so a start of 5 s means 5 s into the
 * file even when its clock begins at 10 s.
 */
#include "input/time_span.h"

namespace vasquil_cli {
namespace {

// AV_TIME_BASE_Q, which C++ cannot spell as libavutil does.
constexpr AVRational kMicroseconds{1, AV_TIME_BASE};

}  // namespace

TimeSpan::TimeSpan(const SpanOptions& asked, const AVFormatContext* format, const AVStream* video)
    : narrowed_(asked.startMicroseconds || asked.durationMicroseconds || asked.frames),
      origin_(format->start_time != AV_NOPTS_VALUE ? format->start_time : 0),
      start_(asked.startMicroseconds.value_or(0)),
      duration_(asked.durationMicroseconds),
      frames_(asked.frames),
      packetsEnd_(duration_) {
  const AVRational rate = video->avg_frame_rate;
  if (frames_ && rate.num > 0 && rate.den > 0) {
    // 100 frames at 25/1 last 4,000,000 microseconds; the shorter of this and the duration wins.
    const int64_t lasting = av_rescale_q(*frames_, av_inv_q(rate), kMicroseconds);
    if (!packetsEnd_ || lasting < *packetsEnd_) packetsEnd_ = lasting;
  }
}

std::optional<int64_t> TimeSpan::FrameCount(AVRational frameRate) const {
  std::optional<int64_t> count = frames_;
  if (duration_ && frameRate.num > 0 && frameRate.den > 0) {
    // Rounded up, so that a frame begun inside the part counts: 1 s at 30000/1001 is 29.97 frames,
    // which gives 30.
    const int64_t lasting = av_rescale_rnd(*duration_, frameRate.num,
                                           int64_t(frameRate.den) * AV_TIME_BASE, AV_ROUND_UP);
    if (!count || lasting < *count) count = lasting;
  }
  return count;
}

bool TimeSpan::Before(int64_t timestamp, AVRational timeBase) const {
  if (timestamp == AV_NOPTS_VALUE) return false;
  return SaturatedSubtract(av_rescale_q(timestamp, timeBase, kMicroseconds), origin_) < start_;
}

bool TimeSpan::After(int64_t timestamp, AVRational timeBase) const {
  if (timestamp == AV_NOPTS_VALUE || !duration_) return false;
  return SaturatedSubtract(av_rescale_q(timestamp, timeBase, kMicroseconds), origin_) >=
         SaturatedAdd(start_, *duration_);
}

int64_t TimeSpan::Moved(int64_t timestamp, AVRational timeBase) const {
  if (timestamp == AV_NOPTS_VALUE) return timestamp;
  // Only start_ is taken off, not origin_: with an origin of 10 s and a start of 5 s, 15 s becomes
  // 10 s, where the file begins.
  return SaturatedSubtract(timestamp, av_rescale_q(start_, kMicroseconds, timeBase));
}

bool TimeSpan::Keep(AVPacket* packet, AVRational timeBase, bool lasts) const {
  if (!narrowed_) return true;
  int64_t time = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
  if (Before(time, timeBase)) {
    const int64_t from = av_rescale_q(SaturatedAdd(origin_, start_), kMicroseconds, timeBase);
    if (!lasts || packet->duration <= 0 || SaturatedAdd(time, packet->duration) <= from) {
      return false;
    }
    // For a part from 5 s, a subtitle at 3 s lasting 4 s becomes one at 5 s lasting 2 s.
    packet->duration -= from - time;
    packet->pts = packet->dts = time = from;
  }
  if (time != AV_NOPTS_VALUE && packetsEnd_ &&
      SaturatedSubtract(av_rescale_q(time, timeBase, kMicroseconds), origin_) >=
          SaturatedAdd(start_, *packetsEnd_)) {
    return false;
  }
  if (lasts && time != AV_NOPTS_VALUE && packetsEnd_ && packet->duration > 0) {
    const int64_t end = av_rescale_q(SaturatedAdd(SaturatedAdd(origin_, start_), *packetsEnd_),
                                     kMicroseconds, timeBase);
    if (SaturatedAdd(time, packet->duration) > end) packet->duration = end - time;
  }
  packet->pts = Moved(packet->pts, timeBase);
  packet->dts = Moved(packet->dts, timeBase);
  return true;
}

}  // namespace vasquil_cli
