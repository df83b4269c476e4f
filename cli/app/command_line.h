// What the user asked for on the command line.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/failure.h"
#include "input/video_parts.h"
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
  // Several inputs cleaned into one folder: every INPUT (input is the first),
  // the folder, and the extension the outputs get ("" keeps each input's).
  std::vector<std::string> inputs;
  std::string outputDir;
  std::string format;
  // An output that exists already: asked about on a terminal, else refused.
  enum class Overwrite { kAsk, kYes, kNo };
  Overwrite overwrite = Overwrite::kAsk;
  // Only a part of a video: from `start`, for `duration` or `frames`.
  std::optional<int64_t> startMicroseconds;
  std::optional<int64_t> durationMicroseconds;
  std::optional<int64_t> frames;
  // The input's streams the output takes besides the video: -an, -sn, -dn
  // and each --map, as ffmpeg takes them.
  bool noSound = false;
  bool noSubtitles = false;
  bool noData = false;
  std::vector<std::string> maps;
  // Or part K of N of a video cut at frame boundaries (--part K/N).
  std::optional<PartChoice> part;
  // --join PARTS... --from SOURCE OUTPUT: the parts are `inputs`, put
  // together into `output` with the other streams of `joinSource`.
  bool join = false;
  std::string joinSource;
  bool describe = false;
  bool help = false;
  bool version = false;
};

// A failure names the option or argument and what it expects.
Result<CommandLine> ParseCommandLine(int argc, const char* const* argv);

std::string UsageText();
std::string VersionText();

}  // namespace vasquil_cli
