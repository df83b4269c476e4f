/*
 * Hands a file that can be read only once to the demuxer through an AVIOContext, whose read
 * callback also copies the bytes into a buffer. Reading has two phases: first the demuxer pulls
 * through Read, then KeepAll reads the rest straight from the same descriptor, so the kept bytes
 * follow the file's order. Passing the limit or running out of memory sets overLimit_, which
 * KeepAll reports as its failure.
 */
#include "input/pipe_input.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>

extern "C" {
#include <libavutil/error.h>
#include <libavutil/mem.h>
}

namespace vasquil_cli {
namespace {

constexpr int kBufferBytes = 1 << 16;

// Reads what the file gives, up to `size` bytes: the count, 0 at its end,
// or -errno.
ssize_t ReadSome(int file, uint8_t* buffer, size_t size) {
  for (;;) {
    const ssize_t got = read(file, buffer, size);
    if (got >= 0) return got;
    if (errno != EINTR) return -errno;
  }
}

}  // namespace

Result<std::unique_ptr<PipeInput>> PipeInput::Open(const std::string& path,
                                                   const std::string& name, int64_t keepLimit) {
  std::unique_ptr<PipeInput> input(new PipeInput);
  input->name_ = name;
  input->keepLimit_ = keepLimit;
  input->file_ = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (input->file_ < 0) return Failed(name + ": cannot read (" + std::strerror(errno) + ")");
  auto* buffer = static_cast<unsigned char*>(av_malloc(kBufferBytes));
  if (buffer == nullptr) return OutOfMemory(name);
  // The callback gets the object's heap address, which stays the same when the unique_ptr is moved
  // to the caller.
  input->io_ = avio_alloc_context(buffer, kBufferBytes, 0, input.get(), Read, nullptr, nullptr);
  if (input->io_ == nullptr) {
    av_free(buffer);
    return OutOfMemory(name);
  }
  input->io_->seekable = 0;
  return input;
}

PipeInput::~PipeInput() {
  // Freed through the context, since libavformat may have put another buffer in place of the one
  // from Open; avio_context_free leaves the buffer alone.
  if (io_ != nullptr) av_freep(&io_->buffer);
  avio_context_free(&io_);
  if (file_ >= 0) close(file_);
}

bool PipeInput::Keep(const uint8_t* bytes, size_t size) noexcept {
  if (int64_t(kept_.size() + size) > keepLimit_) return false;
  try {
    kept_.insert(kept_.end(), bytes, bytes + size);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

int PipeInput::Read(void* opaque, uint8_t* buffer, int size) {
  auto* input = static_cast<PipeInput*>(opaque);
  const ssize_t got = ReadSome(input->file_, buffer, size_t(size));
  if (got == 0) return AVERROR_EOF;
  if (got < 0) return AVERROR(int(-got));
  if (input->keeping_ && !input->Keep(buffer, size_t(got))) {
    // The demuxer still gets its bytes: only the copy is given up.
    input->overLimit_ = true;
    input->StopKeeping();
  }
  return int(got);
}

void PipeInput::StopKeeping() {
  keeping_ = false;
  // The swap gives the memory back, which clear() would hold on to.
  std::vector<uint8_t>().swap(kept_);
}

std::optional<Failure> PipeInput::KeepAll() {
  uint8_t buffer[kBufferBytes];
  for (;;) {
    if (overLimit_) {
      return Failed(name_ + ": a picture from a pipe larger than the memory can hold");
    }
    const ssize_t got = ReadSome(file_, buffer, sizeof buffer);
    if (got == 0) return std::nullopt;
    if (got < 0) return Failed(name_ + ": cannot read (" + std::strerror(int(-got)) + ")");
    overLimit_ = !Keep(buffer, size_t(got));
  }
}

}  // namespace vasquil_cli
