/*
 * Derives the filter module's path from the running program's resolved location, so a link used to
 * start the program does not matter.
 */
#include "app/module_location.h"

#include <filesystem>

namespace vasquil_cli {
namespace fs = std::filesystem;

std::string DefaultModulePath() {
  std::error_code failure;
  const fs::path folder = fs::read_symlink("/proc/self/exe", failure).parent_path();
  constexpr const char* kModuleName = "vasquil.so";
  const fs::path beside = folder / kModuleName;
  const fs::path installed = folder / ".." / "lib" / "vasquil" / kModuleName;
  // The copy beside the program wins when both exist.
  if (!fs::exists(beside, failure) && fs::exists(installed, failure)) {
    return installed.lexically_normal().string();
  }
  return beside.string();
}

}  // namespace vasquil_cli
