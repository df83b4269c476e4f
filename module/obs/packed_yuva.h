// OBS's AYUV, packed 4:4:4 with alpha at 8 bits, for which ffmpeg 5.1 has no
// layout: the filter cleans it as planar YUVA 4:4:4, which holds the same
// samples, unpacked into a frame of its own and packed back. OBS uploads
// AYUV as one BGRA texture and reads Y, U, V and A from its red, green, blue
// and alpha, so the bytes of a pixel are V, U, Y, A.
#pragma once

extern "C" {
#include <libavutil/frame.h>
}

#include <obs.h>

#include "frames/av_frame.h"

namespace vasquil_obs {

class PackedYuva {
 public:
  // The frame's samples as planar YUVA 4:4:4 with its colour tags; null
  // where its memory cannot be reserved. The frame is reserved once per size.
  AVFrame* Unpack(const obs_source_frame& frame);
  // The planar frame's samples back into OBS's frame.
  void Pack(obs_source_frame* frame) const;

 private:
  vasquil_frames::Frame planar_;
};

}  // namespace vasquil_obs
