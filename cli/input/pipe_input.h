// An input that cannot be read twice (a pipe, a device): read through a
// context of its own over the file, which keeps the bytes it reads while
// they may be needed again. A picture's metadata is read from those bytes
// once the picture is decoded, where a file is opened again by its name.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

extern "C" {
#include <libavformat/avio.h>
}

#include "common/failure.h"

namespace vasquil_cli {

class PipeInput {
 public:
  // Opens the file at `path` (`name` for the lines); keeps no more than
  // `keepLimit` bytes.
  static Result<std::unique_ptr<PipeInput>> Open(const std::string& path, const std::string& name,
                                                 int64_t keepLimit);
  ~PipeInput();
  PipeInput(const PipeInput&) = delete;
  PipeInput& operator=(const PipeInput&) = delete;

  // The context the demuxer reads through; it cannot seek.
  AVIOContext* io() const { return io_; }
  // The input is no picture: nothing read is needed again.
  void StopKeeping();
  // The input is a picture, decoded: reads what is left of the file into
  // the bytes kept, so that they hold all of it. A failure names the file.
  std::optional<Failure> KeepAll();
  // Every byte of the file, once KeepAll succeeded.
  const std::vector<uint8_t>& kept() const { return kept_; }

 private:
  PipeInput() = default;
  static int Read(void* opaque, uint8_t* buffer, int size);
  // Adds to the bytes kept; false when past the limit or out of memory.
  bool Keep(const uint8_t* bytes, size_t size) noexcept;

  std::string name_;
  int file_ = -1;
  AVIOContext* io_ = nullptr;
  int64_t keepLimit_ = 0;
  bool keeping_ = true;
  bool overLimit_ = false;
  std::vector<uint8_t> kept_;
};

}  // namespace vasquil_cli
