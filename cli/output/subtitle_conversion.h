// Text subtitles rewritten in the text form an output's container holds,
// where it cannot hold the input's (mov_text in Matroska, SubRip or ASS in
// MP4): each packet decoded with libavcodec's subtitle decoder and encoded
// again, at its own time and for its own duration. Bitmap subtitles are
// never converted.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "common/av_packet.h"
#include "common/failure.h"

namespace vasquil_cli {

// The text subtitle codec `format` holds that the input's text subtitles
// can be written in (its own default first), or AV_CODEC_ID_NONE: for
// bitmap subtitles, and where the container holds no text form that
// libavcodec writes.
AVCodecID TextFormFor(const AVOutputFormat* format, const AVCodecParameters* subtitles);

// One input stream's subtitles, decoded and encoded again.
class SubtitleConversion {
 public:
  // Converts `from` into `to`, whose parameters it sets; a failure names
  // `name`, the output.
  static Result<std::unique_ptr<SubtitleConversion>> Open(const AVStream* from, AVCodecID form,
                                                          AVStream* to, const std::string& name);
  ~SubtitleConversion();
  SubtitleConversion(const SubtitleConversion&) = delete;
  SubtitleConversion& operator=(const SubtitleConversion&) = delete;

  // The packet in the new form, with the input's times and stream index;
  // null where it shows nothing (a gap between two lines).
  Result<Packet> Convert(const AVPacket* packet);

 private:
  SubtitleConversion() = default;

  std::string name_;
  AVCodecContext* decoder_ = nullptr;
  AVCodecContext* encoder_ = nullptr;
  std::vector<uint8_t> buffer_;
};

// The conversions of one output, by input stream.
using SubtitleConversions = std::map<int, std::unique_ptr<SubtitleConversion>>;

}  // namespace vasquil_cli
