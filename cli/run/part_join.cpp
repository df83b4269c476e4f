/*
 * Joins separately cleaned parts by copying packets, with the source video as the reference for
 * times and for the other streams. JoinParts works out from the source's frame times which frames
 * each part must hold, then reads the parts one after another through PartReader, which moves
 * their packets to the whole's times. Before each video packet, WriteSourceUntil lets
 * SourceReader's packets that are already due go first. The first part's coding opens the output
 * and is the measure for the later parts. The result is committed only after each part has been
 * checked and the output finished.
 */
#include "run/part_join.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "common/av_packet.h"
#include "input/media_input.h"
#include "input/video_parts.h"
#include "output/joined_output.h"
#include "output/part_writing.h"
#include "output/pending_output.h"

namespace vasquil_cli {
namespace {

// AV_TIME_BASE_Q, which C++ cannot spell as libavutil does.
constexpr AVRational kMicroseconds{1, AV_TIME_BASE};

// When a packet is due in the output, for interleaving.
int64_t DueAt(const AVPacket* packet, AVRational timeBase) {
  // Decoding time comes first because packets are stored in decoding order. A packet with no time
  // at all gets the smallest value, so WriteSourceUntil never holds it back.
  const int64_t time = packet->dts != AV_NOPTS_VALUE ? packet->dts : packet->pts;
  return time == AV_NOPTS_VALUE ? INT64_MIN : av_rescale_q(time, timeBase, kMicroseconds);
}

struct CodingDeleter {
  void operator()(AVCodecParameters* coding) const { avcodec_parameters_free(&coding); }
};

// The output is opened with the first part's coding, so packets from a part with other parameters
// or other codec headers could not be decoded by it. The size test keeps memcmp away from null
// pointers when there is no extradata.
bool SameCoding(const AVCodecParameters* a, const AVCodecParameters* b) {
  return a->codec_id == b->codec_id && a->width == b->width && a->height == b->height &&
         a->format == b->format && a->extradata_size == b->extradata_size &&
         (a->extradata_size == 0 ||
          std::memcmp(a->extradata, b->extradata, static_cast<size_t>(a->extradata_size)) == 0);
}

// One part being read: its video packets, moved to the whole's times. A
// part's container may hold times more coarsely than the whole (Matroska
// in milliseconds): each frame gets back the exact time of the whole's
// frame it was cleaned from.
class PartReader {
 public:
  static Result<std::unique_ptr<PartReader>> Open(const std::string& path, const VideoPart& part,
                                                  const FrameTimes& times) {
    auto input = MediaInput::OpenPackets(path);
    if (!input) return input.failure();
    std::unique_ptr<PartReader> reader(new PartReader);
    reader->input_ = input.take();
    reader->part_ = part;
    reader->timeBase_ = times.timeBase;
    // With firstFrame 100 and 50 frames this takes entries 100 to 149, so the times must reach at
    // least that far.
    const auto first = times.starts.begin() + part.firstFrame;
    reader->frameTimes_.assign(first, first + part.frames);
    // The tag a part's container keeps says which part it is.
    const AVDictionaryEntry* tag =
        av_dict_get(reader->input_->format()->metadata, kPartTag, nullptr, 0);
    // A part without the tag is let through here; the frame count in Next still applies to it.
    if (tag != nullptr && PartLabel(part.choice) != tag->value) {
      return Failed(reader->input_->name() + ": is part " + tag->value + ", not part " +
                    PartLabel(part.choice));
    }
    return reader;
  }

  const MediaInput& input() const { return *input_; }
  // The moved packets', the whole's video stream's.
  AVRational timeBase() const { return timeBase_; }

  // The next video packet of the part into `packet`, moved; false at its
  // end, where its frames must be the part's.
  Result<bool> Next(AVPacket* packet) {
    for (;;) {
      const Result<bool> read = input_->ReadPacket(packet);
      if (!read) return read.failure();
      if (!*read) break;
      if (packet->stream_index != input_->videoIndex()) {
        av_packet_unref(packet);
        continue;
      }
      // A decoder drops the frame of a packet flagged for discard, so it does not count as one of
      // the part's frames, but the packet is still passed on.
      if (!(packet->flags & AV_PKT_FLAG_DISCARD)) ++frames_;
      Move(packet);
      return true;
    }
    // The count is known only at the part's end, when its packets have already been handed out, so
    // a failure here must keep the caller from committing the output.
    if (frames_ != part_.frames) {
      return Failed(input_->name() + ": holds " + std::to_string(frames_) + " frames; part " +
                    PartLabel(part_.choice) + " of the video has " + std::to_string(part_.frames));
    }
    return false;
  }

 private:
  PartReader() = default;

  // Into the whole's time base, from the part's start to its place.
  void Move(AVPacket* packet) const {
    const AVRational partBase = input_->videoStream()->time_base;
    if (packet->pts != AV_NOPTS_VALUE) {
      // For example, a part in milliseconds stores a frame at 33, which is 2970 in a 1/90000 time
      // base. With begin 900000 that gives 902970, and NearestFrame returns the whole's own time,
      // 903003.
      packet->pts = NearestFrame(part_.begin + av_rescale_q(packet->pts, partBase, timeBase_));
    }
    if (packet->dts != AV_NOPTS_VALUE) {
      packet->dts = part_.begin + av_rescale_q(packet->dts, partBase, timeBase_);
      // Decoding times are only rescaled, not matched to a frame, so rounding can leave one just
      // after its display time, an order that muxers refuse.
      if (packet->pts != AV_NOPTS_VALUE && packet->dts > packet->pts) packet->dts = packet->pts;
    }
    packet->duration = av_rescale_q(packet->duration, partBase, timeBase_);
  }

  // Needs frameTimes_ in ascending order. A time outside the range gets the first or last frame's
  // time, and one halfway between two frames gets the earlier.
  int64_t NearestFrame(int64_t time) const {
    const auto after = std::lower_bound(frameTimes_.begin(), frameTimes_.end(), time);
    if (after == frameTimes_.begin()) return frameTimes_.empty() ? time : *after;
    if (after == frameTimes_.end() || time - *(after - 1) <= *after - time) return *(after - 1);
    return *after;
  }

  std::unique_ptr<MediaInput> input_;
  VideoPart part_;
  AVRational timeBase_{1, 1};
  std::vector<int64_t> frameTimes_;  // the whole's times of the part's frames
  int64_t frames_ = 0;
};

// The packets of the source's other streams, one ahead.
class SourceReader {
 public:
  explicit SourceReader(MediaInput& input) : input_(input), packet_(av_packet_alloc()) {}

  // The next packet of another stream than the video; null at the end.
  Result<AVPacket*> Peek() {
    if (!packet_) return OutOfMemory(input_.name());
    // A packet stays held until Taken, so one that is not yet due is offered again on the next
    // call, even when the next part has begun.
    if (held_ || ended_) return held_ ? packet_.get() : nullptr;
    for (;;) {
      const Result<bool> read = input_.ReadPacket(packet_.get());
      if (!read) return read.failure();
      if (!*read) {
        ended_ = true;
        return nullptr;
      }
      // The source's video packets are passed over, since the parts supply the video.
      if (packet_->stream_index != input_.videoIndex()) break;
      av_packet_unref(packet_.get());
    }
    held_ = true;
    return packet_.get();
  }
  void Taken() {
    av_packet_unref(packet_.get());
    held_ = false;
  }
  AVRational TimeBaseOf(const AVPacket* packet) const {
    return input_.format()->streams[packet->stream_index]->time_base;
  }

 private:
  MediaInput& input_;
  Packet packet_;
  bool held_ = false;
  bool ended_ = false;
};

// Writes the source's packets due before `until` (all of them at INT64_MAX).
std::optional<Failure> WriteSourceUntil(SourceReader& source, JoinedOutput& output, int64_t until) {
  for (;;) {
    Result<AVPacket*> next = source.Peek();
    if (!next) return next.failure();
    if (*next == nullptr ||
        (until != INT64_MAX && DueAt(*next, source.TimeBaseOf(*next)) > until)) {
      return std::nullopt;
    }
    // Taken follows the write: it empties the packet and lets Peek read on, and without it the
    // same packet would come round again.
    if (auto failure = output.WriteOther(*next)) return failure;
    source.Taken();
  }
}

}  // namespace

std::optional<Failure> JoinParts(const JoinRequest& request, std::vector<std::string>* notices) {
  Result<FrameTimes> times = ReadFrameTimes(request.source);
  if (!times) return times.failure();
  auto source = MediaInput::OpenPackets(request.source);
  if (!source) return source.failure();
  const std::string sourceName = (*source)->name();
  const auto count = static_cast<int32_t>(request.parts.size());
  std::vector<VideoPart> parts;
  for (int32_t k = 1; k <= count; ++k) {
    // Parts are numbered from 1, so three files are chosen as 1 of 3, 2 of 3 and 3 of 3.
    Result<VideoPart> part = ChoosePart(*times, {k, count}, sourceName);
    if (!part) return part.failure();
    parts.push_back(*part);
  }

  PendingOutput pending(request.output);
  if (auto failure = pending.Create()) return failure;
  Packet packet(av_packet_alloc());
  if (!packet) return OutOfMemory(sourceName);
  InputView view;
  view.path = request.source;
  view.format = (*source)->format();
  view.videoIndex = (*source)->videoIndex();
  Result<std::vector<bool>> leftOut =
      LeftOutStreams(view.format, view.videoIndex, request.streams, sourceName);
  if (!leftOut) return leftOut.failure();
  view.leftOut = leftOut.take();
  // One reader serves the whole loop, so the other streams run on across the borders between
  // parts.
  SourceReader others(**source);
  std::unique_ptr<JoinedOutput> output;
  std::unique_ptr<AVCodecParameters, CodingDeleter> firstCoding(avcodec_parameters_alloc());
  if (!firstCoding) return OutOfMemory(sourceName);
  for (size_t k = 0; k < parts.size(); ++k) {
    auto part = PartReader::Open(request.parts[k], parts[k], *times);
    if (!part) return part.failure();
    const AVStream* video = (*part)->input().videoStream();
    if (!output) {
      auto opened = JoinedOutput::Open(request.output, pending.temporary(), view, video);
      if (!opened) return opened.failure();
      output = opened.take();
      for (const std::string& notice : output->notices()) notices->push_back(notice);
      // A copy is needed because this part's reader, which owns the parameters, is gone when the
      // next part is compared.
      if (avcodec_parameters_copy(firstCoding.get(), video->codecpar) < 0) {
        return OutOfMemory(sourceName);
      }
    } else if (!SameCoding(video->codecpar, firstCoding.get())) {
      return Failed((*part)->input().name() +
                    ": encoded otherwise than the first part; the parts must come from runs "
                    "with the same options");
    }
    for (;;) {
      Result<bool> next = (*part)->Next(packet.get());
      if (!next) return next.failure();
      if (!*next) break;
      // The packet has been moved by now, so its due time compares directly with those of the
      // source's packets.
      const int64_t due = DueAt(packet.get(), (*part)->timeBase());
      if (auto failure = WriteSourceUntil(others, *output, due)) return failure;
      if (auto failure = output->WriteVideo(packet.get(), (*part)->timeBase())) return failure;
    }
  }
  // Whatever remains in the other streams, such as sound that outlasts the last video packet, is
  // written here.
  if (auto failure = WriteSourceUntil(others, *output, INT64_MAX)) return failure;
  if (auto failure = output->Finish()) return failure;
  return pending.Commit();
}

}  // namespace vasquil_cli
