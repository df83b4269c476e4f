/*
 * Starts and completes a muxer's output file, turning negative libav results into a Failure that
 * carries the output's name. The trailer relies on the header, so StartMuxedFile has to succeed
 * before FinishMuxedFile is called.
 */
#include "output/muxed_file.h"

#include "common/library_log.h"
#include "output/stream_copy.h"

namespace vasquil_cli {

std::optional<Failure> StartMuxedFile(AVFormatContext* format, const std::string& temporary,
                                      const AVFormatContext* from, int videoIndex,
                                      const std::vector<int>& streamMap, const std::string& name,
                                      const std::string& container) {
  AVDictionary* ioOptions = nullptr;
  if (av_dict_set(&ioOptions, "protocol_whitelist", "file", 0) < 0) return OutOfMemory(name);
  // The file: prefix keeps a colon in the name from being read as a protocol, as in take:2.mp4.
  int result =
      avio_open2(&format->pb, ("file:" + temporary).c_str(), AVIO_FLAG_WRITE, nullptr, &ioOptions);
  // Freed before the result is looked at, so neither outcome leaks the entries.
  av_dict_free(&ioOptions);
  if (result < 0) return WritingFailure(name, "cannot write", result);
  result = avformat_write_header(format, nullptr);
  if (result >= 0) return std::nullopt;
  // The muxer's words name the codec it refuses; say which stream that is.
  std::string refused =
      RefusedStreamText(from, videoIndex, streamMap, LastWritingError(), name, container);
  if (!refused.empty()) return Failed(std::move(refused));
  return WritingFailure(name, "cannot start the " + container + " file", result);
}

std::optional<Failure> FinishMuxedFile(AVFormatContext* format, const std::string& name) {
  int result = av_write_trailer(format);
  if (result < 0) return WritingFailure(name, "cannot write", result);
  // Closing flushes what is still buffered, so a full disk may show only here.
  result = avio_closep(&format->pb);
  if (result < 0) return WritingFailure(name, "cannot write", result);
  return std::nullopt;
}

}  // namespace vasquil_cli
