/*
 * Finds which frames, and which stretch of time, make up one part of a video. ReadFrameTimes goes
 * through the packets once and gathers the video's start times and the end of its last frame.
 * ChoosePart then does only arithmetic on that sorted list, so separate runs over the same file
 * with the same count get parts that meet without gap or overlap.
 */
#include "input/video_parts.h"

#include <algorithm>

#include "common/av_packet.h"
#include "input/media_input.h"

namespace vasquil_cli {

std::string PartLabel(const PartChoice& choice) {
  return std::to_string(choice.index) + "/" + std::to_string(choice.count);
}

Result<FrameTimes> ReadFrameTimes(const std::string& path) {
  auto input = MediaInput::OpenPackets(path);
  if (!input) return input.failure();
  const int video = (*input)->videoIndex();
  FrameTimes times;
  times.timeBase = (*input)->videoStream()->time_base;
  Packet packet(av_packet_alloc());
  if (!packet) return OutOfMemory((*input)->name());
  bool ends = false;
  for (;;) {
    const Result<bool> read = (*input)->ReadPacket(packet.get());
    if (!read) return read.failure();
    if (!*read) break;
    // The decoder drops what the container marks as not shown.
    if (packet->stream_index == video && !(packet->flags & AV_PKT_FLAG_DISCARD)) {
      const int64_t time = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
      if (time == AV_NOPTS_VALUE) {
        return Failed((*input)->name() +
                      ": its frames carry no timestamps, which cutting it into parts needs");
      }
      times.starts.push_back(time);
      if (packet->duration > 0 && (!ends || time + packet->duration > times.end)) {
        times.end = time + packet->duration;
        ends = true;
      }
    }
    av_packet_unref(packet.get());
  }
  if (times.starts.empty()) return Failed((*input)->name() + ": holds no frame");
  // Packets come in decoding order, which differs from the order of showing when frames refer to
  // later ones.
  std::sort(times.starts.begin(), times.starts.end());
  // A last frame of unknown length lasts as long as the one before it.
  const int64_t last = times.starts.back();
  // Starts of 0, 40 and 80 without durations end at 120. A single frame gets one tick, and so does
  // a last frame that shares its time with the one before.
  if (!ends || times.end <= last) {
    const size_t count = times.starts.size();
    times.end = last + (count > 1 ? std::max<int64_t>(1, last - times.starts[count - 2]) : 1);
  }
  return times;
}

Result<VideoPart> ChoosePart(const FrameTimes& times, const PartChoice& choice,
                             const std::string& name) {
  const auto total = static_cast<int64_t>(times.starts.size());
  // Every part holds a frame at least.
  if (total < choice.count) {
    return Failed(name + ": has " + std::to_string(total) + " frame" + (total == 1 ? "" : "s") +
                  ", fewer than " + std::to_string(choice.count) + " parts");
  }
  VideoPart part;
  part.choice = choice;
  // The division rounds down: 10 frames in 3 parts start at 0, 3 and 6, so the parts hold 3, 3 and
  // 4.
  part.firstFrame = (choice.index - 1) * total / choice.count;
  const int64_t next = choice.index * total / choice.count;
  part.frames = next - part.firstFrame;
  part.begin = times.starts[static_cast<size_t>(part.firstFrame)];
  part.end = next < total ? times.starts[static_cast<size_t>(next)] : times.end;
  return part;
}

}  // namespace vasquil_cli
