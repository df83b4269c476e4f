// What the outputs are told of the input they are written from: its
// container with every stream they copy, the video stream that is cleaned,
// what its decoder says of its frames, and its name. The outputs only read
// it; the reading stage owns what it points to.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace vasquil_cli {

// The part of the input that the output holds: from `from` for `length`
// (none: to the end), in microseconds of the input's own timestamps; the
// output's times start at `from`.
struct WrittenPart {
  bool whole = true;
  int64_t from = 0;
  std::optional<int64_t> length;
};

struct InputView {
  std::string path;  // as the user gave it
  const AVFormatContext* format = nullptr;
  int videoIndex = -1;
  const AVCodecContext* decoder = nullptr;  // opened: its size and pixel format are the frames'
  bool isPicture = false;                   // a file of an image format
  WrittenPart part;                         // what --start, --duration and --frames leave
  std::vector<bool> leftOut;                // by stream: left out by -an, -sn, -dn or --map
  // All of a picture's file where it cannot be read again (a pipe); null
  // where it is read again by its path.
  const std::vector<uint8_t>* pictureBytes = nullptr;

  const AVStream* videoStream() const { return format->streams[videoIndex]; }
};

}  // namespace vasquil_cli
