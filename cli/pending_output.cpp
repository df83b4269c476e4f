#include "pending_output.h"

#include <filesystem>
#include <system_error>

#if defined(_WIN32)
#include <process.h>
#define VASQUIL_PROCESS_ID _getpid
#else
#include <unistd.h>
#define VASQUIL_PROCESS_ID getpid
#endif

namespace vasquil_cli {
namespace fs = std::filesystem;

PendingOutput::PendingOutput(std::string target) : target_(std::move(target)) {
  const fs::path path(target_);
  // Hidden beside the target, so the rename stays within one file system.
  std::string name = ".";
  name += path.stem().string();
  name += ".partial-";
  name += std::to_string(VASQUIL_PROCESS_ID());
  name += path.extension().string();
  temporary_ = (path.parent_path() / name).string();
}

PendingOutput::~PendingOutput() {
  if (committed_) return;
  std::error_code ignored;
  fs::remove(temporary_, ignored);
}

bool PendingOutput::CheckFolder(std::string* error) const {
  const fs::path folder = fs::path(target_).parent_path();
  std::error_code failure;
  if (!folder.empty() && !fs::is_directory(folder, failure)) {
    *error = target_ + ": no such folder " + folder.string();
    return false;
  }
  if (fs::is_directory(target_, failure)) {
    *error = target_ + ": is a folder";
    return false;
  }
  return true;
}

bool PendingOutput::Commit(std::string* error) {
  std::error_code failure;
  fs::rename(temporary_, target_, failure);
  if (failure) {
    *error = target_ + ": cannot put the output in place (" + failure.message() + ")";
    return false;
  }
  committed_ = true;
  return true;
}

}  // namespace vasquil_cli
