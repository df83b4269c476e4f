/*
 * Turns the program's arguments into a CommandLine, and writes the usage and version texts. One
 * pass over the arguments stores option values as they are met and sets the other words aside;
 * checks that span several options run only after the pass. The table kSettings drives both the
 * parsing of setting flags and their lines in the help, so the two agree. A failure stops the
 * parse at once with a message in `error`, and the fields filled so far stay filled.
 */
#include "command_line.h"

#include <charconv>
#include <string_view>
#include <vector>

#include "settings/setting_declarations.h"
#include "vasquil_version.h"

namespace vasquil_cli {
namespace {

using vasquil::kSettings;
using vasquil::SettingDeclaration;

// The child table in common/cleanup_registry.cpp has as many slots, and the --jobs message spells
// the number out; change them together.
constexpr int32_t kMostJobs = 1024;

// Accepts only text that is a decimal number from end to end: "12" passes, while "12x", " 12",
// "+12", an empty text and a number too large for 32 bits all fail.
bool ParseInteger(std::string_view text, int32_t* value) {
  const char* end = text.data() + text.size();
  const auto [stop, result] = std::from_chars(text.data(), end, *value);
  return result == std::errc() && stop == end && !text.empty();
}

// The --quality message and the usage text repeat this number as plain text.
constexpr int32_t kWorstQuality = 51;

// --quality, --lossless and --encoder-option; false with `error` when the
// value is wrong.
bool ParseEncoderOption(const std::string& name, const std::string& text, CommandLine* commandLine,
                        std::string* error) {
  if (name == "--quality") {
    int32_t quality = 0;
    if (!ParseInteger(text, &quality) || quality < 0 || quality > kWorstQuality) {
      *error = "--quality: expected a level from 0 (best) to 51, got '" + text + "'";
      return false;
    }
    commandLine->quality = quality;
    return true;
  }
  // Splits at the first '=', so the value may hold more of them: "a=b=c" gives key "a" and value
  // "b=c". An empty key is refused, an empty value ("preset=") is kept.
  const size_t equals = text.find('=');
  if (equals == 0 || equals == std::string::npos) {
    *error = "--encoder-option: expected KEY=VALUE, got '" + text + "'";
    return false;
  }
  // Repeated options add up in the order given, even for the same key; other repeated options keep
  // the last value.
  commandLine->encoderOptions.emplace_back(text.substr(0, equals), text.substr(equals + 1));
  return true;
}

// "  --threshold N        threshold in thousandths, 1 to 999 (default 500)", a
// line for each setting.
std::string SettingOptionsHelp() {
  std::string help;
  for (const SettingDeclaration& setting : kSettings) {
    std::string option = std::string("  ") + setting.flag + " " + setting.placeholder;
    // Descriptions start at column 23: "  --threshold N" is 15 characters long and gets 8 spaces.
    // An option of 23 or more still gets one space.
    option += std::string(option.size() < 23 ? 23 - option.size() : 1, ' ');
    help += option + setting.shownAs + " (default " + std::to_string(setting.defaultValue) + ")\n";
  }
  return help;
}

// The result points into kSettings itself, not to a copy, because the caller derives the setting's
// index from the address. Null means that no setting has this flag.
const SettingDeclaration* SettingOfFlag(const std::string& flag) {
  for (const SettingDeclaration& setting : kSettings) {
    if (flag == setting.flag) return &setting;
  }
  return nullptr;
}

// Words the accepted range for an error message, as "UNIT from 1 to 999"; a power-of-two setting
// names only its lower bound.
std::string Expected(const SettingDeclaration& setting) {
  const std::string lowest = std::to_string(setting.lowest);
  return std::string(setting.unit) +
         (setting.powerOfTwo ? " of at least " + lowest
                             : " from " + lowest + " to " + std::to_string(setting.highest));
}

}  // namespace

std::string UsageText() {
  return "usage: vasquil INPUT [OUTPUT] [options]\n"
         "Cleans noise from a picture or a video with the Vasquil filter module.\n"
         "Pictures in: whatever ffmpeg's libraries decode (PNG, JPEG, BMP, TIFF, WebP, TGA,\n"
         "PPM, ...); out: .png, .bmp, .tif, .webp (lossless) or .jpg, by OUTPUT's extension.\n"
         "Videos: the picture is cleaned and re-encoded; timestamps, rotation, aspect, colour\n"
         "tags, other streams, chapters and metadata are kept.\n"
         "\n" +
         SettingOptionsHelp() +
         "  --script CALL        settings as a saved script call, e.g. 'Config(500, 4)'\n"
         "  --side-by-side FILE  also write the input and the output next to each other\n"
         "  --jobs N             frames cleaned at once (default: the processors it may use)\n"
         "  --video-codec NAME   encoder for a video (default: the input's codec, if it fits)\n"
         "  --quality N          video quality, 0 (best) to 51, as x264's CRF (default 18)\n"
         "  --lossless           encode the video losslessly\n"
         "  --encoder-option SETTING  KEY=VALUE for the video encoder, e.g. preset=slow; "
         "repeatable\n"
         "  --keep-going         clean what decodes of a damaged input and say what was lost\n"
         "  --module FILE        the filter module (default: beside it or in ../lib/vasquil/)\n"
         "  --describe           print the settings line and the script call\n"
         "  --version            print the version\n"
         "  --help               print this text\n"
         "\n"
         "Without OUTPUT it only prints the settings line and the script call.\n"
         "On a terminal it shows progress and, at the end, the share of pixels blended:\n"
         "the pixels the module changed (a new colour, or marked as blended).\n"
         "Exit status: 0 done, 1 failed, 2 bad command line, 129/130/143 stopped by a signal.\n";
}

std::string VersionText() {
  return std::string("vasquil ") + VASQUIL_VERSION + "\n";
}

bool ParseCommandLine(int argc, const char* const* argv, CommandLine* commandLine,
                      std::string* error) {
  std::vector<std::string> positional;
  for (int i = 1; i < argc; ++i) {
    std::string_view argument = argv[i];
    // A lone "-" and an empty argument count as positional; "-x" is refused, since there are no
    // short options.
    if (argument.size() < 2 || argument.substr(0, 2) != "--") {
      if (argument.size() > 1 && argument[0] == '-') {
        *error = "unknown option " + std::string(argument) + " (see vasquil --help)";
        return false;
      }
      positional.emplace_back(argument);
      continue;
    }
    // After a bare "--" everything is positional, so a file whose name starts with a dash can be
    // given.
    if (argument == "--") {
      for (++i; i < argc; ++i) positional.emplace_back(argv[i]);
      break;
    }
    // Both "--name value" and "--name=value".
    std::string name(argument);
    std::optional<std::string> inlineValue;
    // Only the first '=' separates name from value: "--encoder-option=preset=slow" leaves
    // "preset=slow" for ParseEncoderOption to split again.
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
    // Without an inline value this takes the next argument, whatever it looks like, and advances
    // the loop's `i` so that it isn't parsed again.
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
    } else if (name == "--version") {
      if (!flag(&commandLine->version)) return false;
    } else if (name == "--keep-going") {
      if (!flag(&commandLine->keepGoing)) return false;
    } else if (name == "--describe") {
      if (!flag(&commandLine->describe)) return false;
    } else if (name == "--lossless") {
      if (!flag(&commandLine->lossless)) return false;
    } else if (name == "--quality" || name == "--encoder-option") {
      if (!value(&text) || !ParseEncoderOption(name, text, commandLine, error)) return false;
    } else if (const SettingDeclaration* setting = SettingOfFlag(name)) {
      int32_t number = 0;
      if (!value(&text)) return false;
      if (!ParseInteger(text, &number) || !setting->Accepts(number)) {
        *error = name + ": expected " + Expected(*setting) + ", got '" + text + "'";
        return false;
      }
      // The pointer's distance from the start of kSettings is the setting's index, which is why
      // `settings` must keep the table's order.
      commandLine->settings[setting - kSettings] = number;
    } else if (name == "--jobs") {
      int32_t jobs = 0;
      if (!value(&text)) return false;
      // 0 is refused here because in `jobs` it stands for "not given".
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
      // "--module=" yields an empty value, which in these fields would be the same as leaving the
      // option out.
      if (target->empty()) {
        *error = name + " needs a value";
        return false;
      }
    } else {
      *error = "unknown option " + name + " (see vasquil --help)";
      return false;
    }
  }
  // Help and version need no INPUT, so they skip the checks below; a bad option anywhere among the
  // arguments has already failed by now.
  if (commandLine->help || commandLine->version) return true;
  // Tests whether a quality was given, not its value, so "--quality 0" conflicts with --lossless
  // too.
  if (commandLine->lossless && commandLine->quality) {
    *error = "--quality and --lossless exclude each other";
    return false;
  }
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
    // With --describe the INPUT may be missing as well.
    if (commandLine->input.empty() && !commandLine->describe) {
      *error = "no INPUT given (see vasquil --help)";
      return false;
    }
    // Without OUTPUT there is nothing to write, so describing becomes the task; `describe` is thus
    // set on every successful parse without an output, help and version aside.
    commandLine->describe = true;
  }
  return true;
}

}  // namespace vasquil_cli
