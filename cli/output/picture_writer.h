// One cleaned picture encoded with libavcodec into a file of the format its
// name asks for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include "common/failure.h"
#include "frames/pixel_formats.h"

namespace vasquil_cli {

// What a picture is written from.
struct PictureSource {
  // The input's frame, whose samples are written where the module kept a
  // pixel; null to write `rows` alone (side by side).
  const AVFrame* decoded = nullptr;
  AVPixelFormat format = AV_PIX_FMT_NONE;  // the input's
  vasquil_frames::ColourTags tags;         // the input's
  const uint8_t* rows = nullptr;           // cleaned, top first, marked as the module left them
  ptrdiff_t stride = 0;
  int width = 0;
  int height = 0;
  int64_t blended = 0;
  bool alphaUsed = false;  // some pixel is not opaque
  // The input's pixel aspect, as its decoder gives it (a PNG's pHYs, a
  // JPEG's JFIF density): written as ffmpeg writes it, 0/1 for none.
  AVRational sampleAspect{0, 1};
};

// One cleaned picture in the format `target`'s extension names (one of
// PictureFormats(); JPEG at high quality), written to `path`, in the input's
// pixel format where the encoder takes it. Every write is checked.
// `alphaDropped` tells whether the format lost the picture's transparency.
std::optional<Failure> WritePicture(const std::string& path, const std::string& target,
                                    const PictureSource& picture, bool* alphaDropped);

}  // namespace vasquil_cli
