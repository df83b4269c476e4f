// What the user asked for on the command line.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "settings/setting_declarations.h"

namespace vasquil_cli {

struct CommandLine {
  std::string input;
  std::string output;
  std::string sideBySide;
  std::string module;  // empty: the module file the program finds by itself
  std::string videoCodec;
  // By the settings table's order: thousandths, spacing.
  std::array<std::optional<int32_t>, vasquil::kSettingCount> settings;
  std::optional<std::string> script;
  // The video encoder's quality: a CRF-like level, lossless, its own options.
  std::optional<int32_t> quality;
  bool lossless = false;
  std::vector<std::pair<std::string, std::string>> encoderOptions;
  unsigned jobs = 0;  // 0: from the processors and memory the process may use
  bool keepGoing = false;
  bool describe = false;
  bool help = false;
  bool version = false;
};

// On failure `error` names the option or argument and what it expects.
bool ParseCommandLine(int argc, const char* const* argv, CommandLine* commandLine,
                      std::string* error);

std::string UsageText();
std::string VersionText();

}  // namespace vasquil_cli
