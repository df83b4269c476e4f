/*
 * Holds an output under a temporary name and renames it over the target only once it is complete,
 * so a failed run leaves an earlier file as it was. Create reserves the name and registers it for
 * the signal cleanup, the writers then open it by path, and Commit puts it in place. Without a
 * successful Commit the destructor deletes it.
 */
#include "pending_output.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "printable_text.h"
#include "signal_cleanup.h"

namespace vasquil_cli {
namespace fs = std::filesystem;

PendingOutput::PendingOutput(std::string target) : target_(std::move(target)) {}

PendingOutput::~PendingOutput() {
  if (created_ && !committed_) unlink(temporary_.c_str());
  ForgetTemporary(signalSlot_);
}

bool PendingOutput::CheckFolder(std::string* error) const {
  const fs::path folder = fs::path(target_).parent_path();
  std::error_code failure;
  // A bare file name has an empty parent path, meaning the current folder, so there is nothing to
  // look up.
  if (!folder.empty() && !fs::is_directory(folder, failure)) {
    *error = Printable(target_) + ": no such folder " + Printable(folder.string());
    return false;
  }
  if (fs::is_directory(target_, failure)) {
    *error = Printable(target_) + ": is a folder";
    return false;
  }
  return true;
}

bool PendingOutput::Create(std::string* error) {
  const fs::path path(target_);
  // Hidden beside the target, so the rename stays within one file system.
  for (int attempt = 0; attempt < 100; ++attempt) {
    // For out/clip.mp4 and process 412 the first try is out/.clip.partial-412.mp4 and the second
    // out/.clip.partial-412-1.mp4.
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
    // O_EXCL makes open fail with EEXIST when the name is taken, so no existing file is reused;
    // any other error would meet the next name too and ends the search.
    const int file = open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (file >= 0) {
      close(file);
      created_ = true;
      signalSlot_ = RegisterTemporary(temporary_);
      return true;
    }
    const int reason = errno;
    if (reason != EEXIST) {
      *error = Printable(target_) + ": cannot write (" + std::strerror(reason) + ")";
      return false;
    }
  }
  *error = Printable(target_) + ": cannot write (no free temporary name beside it)";
  return false;
}

bool PendingOutput::Commit(std::string* error) {
  if (rename(temporary_.c_str(), target_.c_str()) != 0) {
    *error = Printable(target_) + ": cannot put the output in place (" + std::strerror(errno) + ")";
    return false;
  }
  committed_ = true;
  ForgetTemporary(signalSlot_);
  // The destructor calls ForgetTemporary as well; -1 keeps it from naming the released slot a
  // second time.
  signalSlot_ = -1;
  return true;
}

}  // namespace vasquil_cli
