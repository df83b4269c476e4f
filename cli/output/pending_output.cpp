#include "output/pending_output.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "common/cleanup_registry.h"
#include "common/printable_text.h"

namespace vasquil_cli {
namespace fs = std::filesystem;
namespace {

// The longest name the file system holding `folder` takes.
size_t LongestName(const std::string& folder) {
  const long longest = pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
  return longest > 0 ? static_cast<size_t>(longest) : 255;
}

// Where a name of `bytes` bytes may be cut: not inside a character of
// several UTF-8 bytes.
size_t CharacterStart(const std::string& name, size_t bytes) {
  while (bytes > 0 && (static_cast<unsigned char>(name[bytes]) & 0xC0) == 0x80) --bytes;
  return bytes;
}

}  // namespace

std::string TemporaryName(const std::string& target, int attempt, size_t longest) {
  const fs::path path(target);
  const std::string extension = path.extension().string();
  std::string stem = path.stem().string();
  std::string mark = ".partial-";
  mark += std::to_string(getpid());
  if (attempt > 0) {
    mark += '-';
    mark += std::to_string(attempt);
  }
  // The stem gives way where the whole would be longer than the file
  // system takes; the extension stays, for writers that go by it.
  const size_t fixed = 1 + mark.size() + extension.size();
  if (fixed + stem.size() > longest) {
    stem.resize(CharacterStart(stem, fixed < longest ? longest - fixed : 0));
  }
  std::string name = ".";
  name += stem;
  name += mark;
  name += extension;
  return name;
}

PendingOutput::PendingOutput(std::string target) : target_(std::move(target)) {}

PendingOutput::~PendingOutput() {
  if (created_ && !committed_) unlink(temporary_.c_str());
  ForgetTemporary(signalSlot_);
}

std::optional<Failure> PendingOutput::CheckFolder() const {
  const fs::path folder = fs::path(target_).parent_path();
  std::error_code failure;
  if (!folder.empty() && !fs::is_directory(folder, failure)) {
    return Failed(Printable(target_) + ": no such folder " + Printable(folder.string()));
  }
  if (fs::is_directory(target_, failure)) return Failed(Printable(target_) + ": is a folder");
  return std::nullopt;
}

std::optional<Failure> PendingOutput::Create() {
  const fs::path path(target_);
  const fs::path folder = path.parent_path();
  // Hidden beside the target, so the rename stays within one file system.
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary_ = (folder / TemporaryName(path.filename().string(), attempt,
                                         LongestName(folder.string())))
                     .string();
    // Registered before it exists, so that a stop in between removes it
    // too (the name is this process's own).
    const int slot = RegisterTemporary(temporary_);
    const int file = open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (file >= 0) {
      close(file);
      created_ = true;
      signalSlot_ = slot;
      return std::nullopt;
    }
    const int reason = errno;
    ForgetTemporary(slot);
    if (reason != EEXIST) {
      return Failed(Printable(target_) + ": cannot write (" + std::strerror(reason) + ")");
    }
  }
  return Failed(Printable(target_) + ": cannot write (no free temporary name beside it)");
}

std::optional<Failure> PendingOutput::Commit() {
  CommittingTemporary(signalSlot_);
  if (rename(temporary_.c_str(), target_.c_str()) != 0) {
    const int reason = errno;
    UncommittedTemporary(signalSlot_);
    return Failed(Printable(target_) + ": cannot put the output in place (" +
                  std::strerror(reason) + ")");
  }
  committed_ = true;
  CommittedTemporary(signalSlot_);
  signalSlot_ = -1;
  return std::nullopt;
}

}  // namespace vasquil_cli
