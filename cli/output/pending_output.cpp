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
  // Hidden beside the target, so the rename stays within one file system.
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = ".";
    name += path.stem().string();
    name += ".partial-";
    name += std::to_string(getpid());
    if (attempt > 0) {
      name += '-';
      name += std::to_string(attempt);
    }
    name += path.extension().string();
    temporary_ = (path.parent_path() / name).string();
    const int file = open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (file >= 0) {
      close(file);
      created_ = true;
      signalSlot_ = RegisterTemporary(temporary_);
      return std::nullopt;
    }
    const int reason = errno;
    if (reason != EEXIST) {
      return Failed(Printable(target_) + ": cannot write (" + std::strerror(reason) + ")");
    }
  }
  return Failed(Printable(target_) + ": cannot write (no free temporary name beside it)");
}

std::optional<Failure> PendingOutput::Commit() {
  if (rename(temporary_.c_str(), target_.c_str()) != 0) {
    return Failed(Printable(target_) + ": cannot put the output in place (" + std::strerror(errno) +
                  ")");
  }
  committed_ = true;
  ForgetTemporary(signalSlot_);
  signalSlot_ = -1;
  return std::nullopt;
}

}  // namespace vasquil_cli
