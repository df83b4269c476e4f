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
  const fs::path self = length > 0 && length < sizeof program ? fs::path(program) : fs::path();
  constexpr const char* kModuleName = "vasquil.vdf";
#else
  std::error_code failure;
  const fs::path self = fs::read_symlink("/proc/self/exe", failure);
  constexpr const char* kModuleName = "vasquil.so";
#endif
  return (self.parent_path() / kModuleName).string();
}

}  // namespace vasquil_cli
