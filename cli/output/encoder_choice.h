// Which video encoder writes the output and the options it opens with: by
// default the input's own codec where the container holds it, at a quality
// that does not visibly lose, with the encoder's chatter silenced.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "common/failure.h"

namespace vasquil_cli {

// What the command line asks of the encoder.
struct EncoderRequest {
  std::string codecName;       // --video-codec; empty: chosen here
  std::optional<int> quality;  // --quality, on x264's CRF scale
  bool lossless = false;
  std::vector<std::pair<std::string, std::string>> options;  // --encoder-option
};

// The CRF-like level a video is written at unless --quality says otherwise:
// the usual level for an intermediate, where no loss shows.
inline constexpr int kDefaultQuality = 18;

// The encoder named, else the input's own codec's where `format` holds it
// and this tool knows how to set its quality, else the container's usual
// one; with --lossless one that can write losslessly. A failure names
// `name` (the output) or the option.
Result<const AVCodec*> ChooseVideoEncoder(const AVOutputFormat* format, AVCodecID inputCodec,
                                          const EncoderRequest& request, const std::string& name);

// Sets the quality and the encoder's threads on `context` and into
// `options` (for avcodec_open2), then the user's own options over them. A failure for an option the
// encoder does not have.
std::optional<Failure> SetEncoderOptions(const EncoderRequest& request, AVCodecContext* context,
                                         AVDictionary** options);

// The codec tag a container should write for the encoder's codec, 0 for
// its own choice: HEVC in MP4 and MOV as 'hvc1', which Apple's players
// want; raw frames with the encoder's own tag, which names their pixel
// layout (without it a container takes the first raw layout it knows).
uint32_t PreferredCodecTag(const AVOutputFormat* format, const AVCodecContext& encoder);

}  // namespace vasquil_cli
