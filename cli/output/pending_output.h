// An output file that appears only when complete: everything is written to
// a temporary file beside the target, which is renamed into place at the end
// and removed when the run fails or a signal stops it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "common/failure.h"

namespace vasquil_cli {

// The hidden name of the temporary file beside `target` (a file name
// alone): its stem, this process and the `attempt`, and its extension last;
// no longer than `longest` bytes, the stem cut short where it must be.
std::string TemporaryName(const std::string& target, int attempt, size_t longest);

class PendingOutput {
 public:
  explicit PendingOutput(std::string target);
  ~PendingOutput();
  PendingOutput(const PendingOutput&) = delete;
  PendingOutput& operator=(const PendingOutput&) = delete;

  // Keeps the target's extension last, for writers that go by it.
  const std::string& temporary() const { return temporary_; }
  // Checks that the target's folder exists and the target is no folder.
  std::optional<Failure> CheckFolder() const;
  // Creates the temporary file, a new one that no other run shares.
  std::optional<Failure> Create();
  std::optional<Failure> Commit();

 private:
  std::string target_;
  std::string temporary_;
  int signalSlot_ = -1;
  bool created_ = false;
  bool committed_ = false;
};

}  // namespace vasquil_cli
