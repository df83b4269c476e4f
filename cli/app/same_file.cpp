/*
 * Compares two names by file identity when both files exist, and otherwise by resolved path.
 */
#include "app/same_file.h"

#include <sys/stat.h>

#include <filesystem>
#include <system_error>

namespace vasquil_cli {

bool SameFile(const std::string& a, const std::string& b) {
  struct stat first {
  }, second{};
  if (stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0) {
    // An inode number is unique only within its device. Hard links match too.
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
  }
  std::error_code ignored;
  return std::filesystem::weakly_canonical(a, ignored) ==
         std::filesystem::weakly_canonical(b, ignored);
}

}  // namespace vasquil_cli
