// OBS's async frames seen as ffmpeg frames, so that the frame layer converts
// them as it converts the tool's decoded frames: the pixel format whose
// planes lay the samples out as OBS's format does, and the colour matrix and
// range OBS gave the frame. Nothing is copied: the ffmpeg frame points at
// OBS's planes.
#pragma once

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

#include <obs.h>

namespace vasquil_obs {

// AV_PIX_FMT_NONE where ffmpeg has no layout like it.
AVPixelFormat PixelFormatOf(video_format format);

// The matrix whose coefficients OBS computes for the frame's format and range
// and put into its color_matrix: BT.601, BT.709 or BT.2020 (for BT.2100).
// Unspecified where the frame's matrix is none of them.
AVColorSpace MatrixOf(const obs_source_frame& frame);

// `wrapper`, an ffmpeg frame without buffers of its own, set to the frame's
// format, size and colour and pointing at its planes; a frame that OBS
// marks as flipped is seen the right way up, from its last rows back.
// False where the format has no ffmpeg layout or the frame no planes.
bool WrapFrame(const obs_source_frame& frame, AVFrame* wrapper);

}  // namespace vasquil_obs
