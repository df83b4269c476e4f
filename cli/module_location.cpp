/*
 * Builds the module's path from the running executable's own location; the result may name a file
 * that does not exist.
 */
#include "module_location.h"

#include <filesystem>

#if defined(_WIN32)
#include <windows.h>
#endif

namespace vasquil_cli {
namespace fs = std::filesystem;

std::string DefaultModulePath() {
#if defined(_WIN32)
  char program[MAX_PATH * 4] = {};
  const DWORD length = GetModuleFileNameA(nullptr, program, sizeof program);
  // A path cut to fit returns the full buffer size as its length, so only a smaller one counts.
  const fs::path self = length > 0 && length < sizeof program ? fs::path(program) : fs::path();
  constexpr const char* kModuleName = "vasquil.vdf";
#else
  std::error_code failure;
  // With an error code passed, failure gives an empty path instead of throwing.
  const fs::path self = fs::read_symlink("/proc/self/exe", failure);
  constexpr const char* kModuleName = "vasquil.so";
#endif
  const fs::path beside = self.parent_path() / kModuleName;
#if !defined(_WIN32)
  // Installed, the program lies in bin/ and the module in lib/vasquil/.
  const fs::path installed = self.parent_path().parent_path() / "lib" / "vasquil" / kModuleName;
  if (!fs::exists(beside, failure) && fs::exists(installed, failure)) return installed.string();
#endif
  return beside.string();
}

}  // namespace vasquil_cli
