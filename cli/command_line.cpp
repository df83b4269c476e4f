#include "command_line.h"

#include <charconv>
#include <string_view>
#include <vector>

namespace vasquil_cli {
namespace {

// The dialog's own limits, so the command line takes what the dialog takes.
constexpr int32_t kLowestThreshold = 1;
constexpr int32_t kHighestThreshold = 999;
constexpr int32_t kHighestSpacing = 1 << 30;
constexpr int32_t kMostJobs = 1024;

bool ParseInteger(std::string_view text, int32_t* value) {
  const char* end = text.data() + text.size();
  const auto [stop, result] = std::from_chars(text.data(), end, *value);
  return result == std::errc() && stop == end && !text.empty();
}

bool IsPowerOfTwo(int32_t value) {
  return value > 0 && (value & (value - 1)) == 0;
}

}  // namespace

std::string UsageText() {
  return "usage: vasquil INPUT [OUTPUT] [options]\n"
         "Cleans noise from a picture (PNG, JPEG, BMP, TGA; written as PNG or BMP) or a video\n"
         "(anything ffmpeg reads) with the Vasquil filter module.\n"
         "\n"
         "  --threshold N        threshold in thousandths, 1 to 999 (module default 500)\n"
         "  --spacing S          initial spacing, a power of two from 2 (module default 4)\n"
         "  --script CALL        settings as a saved script call, e.g. 'Config(500, 4)'\n"
         "  --side-by-side FILE  also write the input and the output next to each other\n"
         "  --jobs N             worker threads for a video (default: one per core)\n"
         "  --video-codec NAME   ffmpeg encoder for a video (default: ffmpeg's choice)\n"
         "  --module FILE        the filter module (default: the one beside this program)\n"
         "  --describe           print the settings line and the script call\n"
         "  --help               print this text\n"
         "\n"
         "Without OUTPUT it only prints the settings line and the script call.\n";
}

bool ParseCommandLine(int argc, const char* const* argv, CommandLine* commandLine,
                      std::string* error) {
  std::vector<std::string> positional;
  for (int i = 1; i < argc; ++i) {
    std::string_view argument = argv[i];
    if (argument.size() < 2 || argument.substr(0, 2) != "--") {
      if (argument.size() > 1 && argument[0] == '-') {
        *error = "unknown option " + std::string(argument) + " (see vasquil --help)";
        return false;
      }
      positional.emplace_back(argument);
      continue;
    }
    if (argument == "--") {
      for (++i; i < argc; ++i) positional.emplace_back(argv[i]);
      break;
    }
    // Both "--name value" and "--name=value".
    std::string name(argument);
    std::optional<std::string> inlineValue;
    if (const size_t equals = name.find('='); equals != std::string::npos) {
      inlineValue = name.substr(equals + 1);
      name.resize(equals);
    }
    auto flag = [&](bool* target) {
      if (inlineValue) {
        *error = name + " takes no value";
        return false;
      }
      *target = true;
      return true;
    };
    auto value = [&](std::string* target) {
      if (inlineValue) {
        *target = *inlineValue;
        return true;
      }
      if (i + 1 >= argc) {
        *error = name + " needs a value";
        return false;
      }
      *target = argv[++i];
      return true;
    };
    std::string text;
    if (name == "--help") {
      if (!flag(&commandLine->help)) return false;
    } else if (name == "--describe") {
      if (!flag(&commandLine->describe)) return false;
    } else if (name == "--threshold") {
      int32_t thousandths = 0;
      if (!value(&text)) return false;
      if (!ParseInteger(text, &thousandths) || thousandths < kLowestThreshold ||
          thousandths > kHighestThreshold) {
        *error = "--threshold: expected thousandths from 1 to 999, got '" + text + "'";
        return false;
      }
      commandLine->threshold = thousandths;
    } else if (name == "--spacing") {
      int32_t spacing = 0;
      if (!value(&text)) return false;
      if (!ParseInteger(text, &spacing) || !IsPowerOfTwo(spacing) || spacing < 2 ||
          spacing > kHighestSpacing) {
        *error = "--spacing: expected a power of two of at least 2, got '" + text + "'";
        return false;
      }
      commandLine->spacing = spacing;
    } else if (name == "--jobs") {
      int32_t jobs = 0;
      if (!value(&text)) return false;
      if (!ParseInteger(text, &jobs) || jobs < 1 || jobs > kMostJobs) {
        *error = "--jobs: expected a number of threads from 1 to 1024, got '" + text + "'";
        return false;
      }
      commandLine->jobs = static_cast<unsigned>(jobs);
    } else if (name == "--script") {
      if (!value(&text)) return false;
      commandLine->script = text;
    } else if (name == "--module" || name == "--side-by-side" || name == "--video-codec") {
      std::string* target = name == "--module"         ? &commandLine->module
                            : name == "--side-by-side" ? &commandLine->sideBySide
                                                       : &commandLine->videoCodec;
      if (!value(target)) return false;
      if (target->empty()) {
        *error = name + " needs a value";
        return false;
      }
    } else {
      *error = "unknown option " + name + " (see vasquil --help)";
      return false;
    }
  }
  if (commandLine->help) return true;
  if (positional.size() > 2) {
    *error = "unexpected argument '" + positional[2] + "': give one INPUT and one OUTPUT";
    return false;
  }
  if (positional.size() >= 1) commandLine->input = positional[0];
  if (positional.size() == 2) commandLine->output = positional[1];
  if (commandLine->output.empty()) {
    if (!commandLine->sideBySide.empty()) {
      *error = "--side-by-side needs an OUTPUT as well";
      return false;
    }
    if (commandLine->input.empty() && !commandLine->describe) {
      *error = "no INPUT given (see vasquil --help)";
      return false;
    }
    commandLine->describe = true;
  }
  return true;
}

}  // namespace vasquil_cli
