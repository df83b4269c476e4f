// The output of a join: the cleaned video of the parts, copied packet by
// packet, with every other stream, the chapters and the tags of the video
// they were cut from, as a run over the whole video writes them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "common/failure.h"
#include "output/input_view.h"
#include "output/subtitle_conversion.h"

extern "C" {
#include <libavformat/avformat.h>
}

namespace vasquil_cli {

class JoinedOutput {
 public:
  // Writes `temporary` in the container that `target`'s name calls for: a
  // video stream like `partVideo` (the first part's) with `source`'s video
  // stream's tags and side data, then `source`'s other streams.
  static Result<std::unique_ptr<JoinedOutput>> Open(const std::string& target,
                                                    const std::string& temporary,
                                                    const InputView& source,
                                                    const AVStream* partVideo);
  ~JoinedOutput();
  JoinedOutput(const JoinedOutput&) = delete;
  JoinedOutput& operator=(const JoinedOutput&) = delete;

  // A packet of the parts' video, its times in `timeBase` (the source's
  // video stream's).
  std::optional<Failure> WriteVideo(AVPacket* packet, AVRational timeBase);
  // A packet of the source; those of its video and of streams not copied
  // are passed over.
  std::optional<Failure> WriteOther(AVPacket* packet);
  std::optional<Failure> Finish();
  // What the output leaves out of the source, a line each.
  const std::vector<std::string>& notices() const { return notices_; }

 private:
  JoinedOutput() = default;
  std::optional<Failure> Write(AVPacket* packet, AVRational timeBase, int stream);
  Failure Fail(const std::string& what, int code) const;

  std::string name_;
  AVFormatContext* format_ = nullptr;
  int videoIndex_ = -1;                // the source's
  std::vector<int> streamMap_;         // source stream -> output stream, or -1
  std::vector<AVRational> timeBases_;  // the source's streams'
  SubtitleConversions subtitleConversions_;
  std::vector<std::string> notices_;
  int64_t lastVideoDts_ = AV_NOPTS_VALUE;  // in the output's video time base
  std::vector<int64_t> lastDts_;           // each copied stream's, in its output time base
};

}  // namespace vasquil_cli
