#include "command_line.h"

#include <charconv>
#include <limits>
#include <string_view>
#include <vector>

#include "settings/setting_declarations.h"
#include "vasquil_version.h"

extern "C" {
#include <libavutil/parseutils.h>
}

namespace vasquil_cli {
namespace {

using vasquil::kSettings;
using vasquil::SettingDeclaration;

constexpr int32_t kMostJobs = 1024;

bool ParseInteger(std::string_view text, int32_t* value) {
  const char* end = text.data() + text.size();
  const auto [stop, result] = std::from_chars(text.data(), end, *value);
  return result == std::errc() && stop == end && !text.empty();
}

// ffmpeg's time syntax: seconds, or [HH:]MM:SS[.m...].
bool ParseTime(const std::string& text, int64_t* microseconds) {
  return !text.empty() && av_parse_time(microseconds, text.c_str(), 1) == 0 && *microseconds >= 0;
}

// The short options as ffmpeg spells them.
std::string_view LongName(std::string_view argument) {
  if (argument == "-y") return "--overwrite";
  if (argument == "-n") return "--no-overwrite";
  return argument;
}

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
  const size_t equals = text.find('=');
  if (equals == 0 || equals == std::string::npos) {
    *error = "--encoder-option: expected KEY=VALUE, got '" + text + "'";
    return false;
  }
  commandLine->encoderOptions.emplace_back(text.substr(0, equals), text.substr(equals + 1));
  return true;
}

// "  --threshold N        threshold in thousandths, 1 to 999 (default 500)", a
// line for each setting.
std::string SettingOptionsHelp() {
  std::string help;
  for (const SettingDeclaration& setting : kSettings) {
    std::string option = std::string("  ") + setting.flag + " " + setting.placeholder;
    option += std::string(option.size() < 23 ? 23 - option.size() : 1, ' ');
    help += option + setting.shownAs + " (default " + std::to_string(setting.defaultValue) + ")\n";
  }
  return help;
}

const SettingDeclaration* SettingOfFlag(const std::string& flag) {
  for (const SettingDeclaration& setting : kSettings) {
    if (flag == setting.flag) return &setting;
  }
  return nullptr;
}

std::string Expected(const SettingDeclaration& setting) {
  const std::string lowest = std::to_string(setting.lowest);
  return std::string(setting.unit) +
         (setting.powerOfTwo ? " of at least " + lowest
                             : " from " + lowest + " to " + std::to_string(setting.highest));
}

}  // namespace

std::string UsageText() {
  return "usage: vasquil INPUT [OUTPUT] [options]\n"
         "  or:  vasquil INPUT... FOLDER [options]\n"
         "  or:  vasquil INPUT... --output-dir FOLDER [options]\n"
         "Cleans noise from a picture or a video with the Vasquil filter module.\n"
         "Pictures in: whatever ffmpeg's libraries decode (PNG, JPEG, BMP, TIFF, WebP, TGA,\n"
         "PPM, ...); out: .png, .bmp, .tif, .webp (lossless) or .jpg, by OUTPUT's extension.\n"
         "Videos: the picture is cleaned and re-encoded; timestamps, rotation, aspect, colour\n"
         "tags, other streams, attachments, chapters and metadata are kept; so are a\n"
         "picture's EXIF, XMP, IPTC and ICC profile where the output's format holds them.\n"
         "\n" +
         SettingOptionsHelp() +
         "  --script CALL        settings as a saved script call, e.g. 'Config(500, 4)'\n"
         "  --side-by-side FILE  also write the input and the output next to each other, upright\n"
         "  --jobs N             frames or pictures cleaned at once (default: the processors)\n"
         "  --video-codec NAME   encoder for a video (default: the input's codec, if it fits)\n"
         "  --quality N          video quality, 0 (best) to 51, as x264's CRF (default 18)\n"
         "  --lossless           encode the video losslessly\n"
         "  --encoder-option SETTING  KEY=VALUE for the video encoder, e.g. preset=slow; "
         "repeatable\n"
         "  --keep-going         clean what decodes of a damaged input and say what was lost\n"
         "  -y, --overwrite      replace an existing OUTPUT without asking\n"
         "  -n, --no-overwrite   keep an existing OUTPUT: the run is refused\n"
         "  --output-dir DIR     clean every INPUT into DIR, under its own name\n"
         "  --format EXT         with an output folder: the outputs' extension (png, mkv, ...)\n"
         "  --start TIME         clean a video from TIME on (seconds or [HH:]MM:SS[.m])\n"
         "  --duration TIME      clean only this long a part of a video\n"
         "  --frames N           clean only N frames of a video\n"
         "  --module FILE        the filter module (default: beside it or in ../lib/vasquil/)\n"
         "  --describe           print the settings line and the script call\n"
         "  --version            print the version\n"
         "  --help               print this text\n"
         "\n"
         "Without OUTPUT it only prints the settings line and the script call.\n"
         "A folder as INPUT stands for its files; with several INPUTs, a folder INPUT or an\n"
         "existing folder as OUTPUT, each file is cleaned into the folder, a line each.\n"
         "An existing OUTPUT is asked about on a terminal and refused elsewhere, without -y.\n"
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
    std::string_view argument = LongName(argv[i]);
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
    } else if (name == "--version") {
      if (!flag(&commandLine->version)) return false;
    } else if (name == "--keep-going") {
      if (!flag(&commandLine->keepGoing)) return false;
    } else if (name == "--describe") {
      if (!flag(&commandLine->describe)) return false;
    } else if (name == "--overwrite" || name == "--no-overwrite") {
      bool given = false;
      if (!flag(&given)) return false;
      commandLine->overwrite =
          name == "--overwrite" ? CommandLine::Overwrite::kYes : CommandLine::Overwrite::kNo;
    } else if (name == "--start" || name == "--duration") {
      int64_t microseconds = 0;
      if (!value(&text)) return false;
      if (!ParseTime(text, &microseconds)) {
        *error = name + ": expected a time in seconds or [HH:]MM:SS[.m], got '" + text + "'";
        return false;
      }
      (name == "--start" ? commandLine->startMicroseconds : commandLine->durationMicroseconds) =
          microseconds;
    } else if (name == "--frames") {
      int32_t frames = 0;
      if (!value(&text)) return false;
      if (!ParseInteger(text, &frames) || frames < 1) {
        *error = "--frames: expected a number of frames of at least 1, got '" + text + "'";
        return false;
      }
      commandLine->frames = frames;
    } else if (name == "--output-dir" || name == "--format") {
      std::string* target = name == "--output-dir" ? &commandLine->outputDir : &commandLine->format;
      if (!value(target)) return false;
      if (name == "--format" && !target->empty() && target->front() == '.') target->erase(0, 1);
      if (target->empty() || (name == "--format" && target->find('/') != std::string::npos)) {
        *error = name + (name == "--format" ? " needs an extension such as png or mkv"
                                            : " needs a folder");
        return false;
      }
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
      commandLine->settings[setting - kSettings] = number;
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
  if (commandLine->help || commandLine->version) return true;
  if (commandLine->lossless && commandLine->quality) {
    *error = "--quality and --lossless exclude each other";
    return false;
  }
  // INPUT... FOLDER: more than two names end with the folder.
  if (commandLine->outputDir.empty() && positional.size() > 2) {
    commandLine->outputDir = positional.back();
    positional.pop_back();
  }
  if (!commandLine->outputDir.empty()) {
    commandLine->inputs = positional;
    if (positional.empty()) {
      *error = "no INPUT given (see vasquil --help)";
      return false;
    }
    commandLine->input = positional.front();
    return true;
  }
  if (positional.size() >= 1) commandLine->input = positional[0];
  if (positional.size() >= 1) commandLine->inputs = {positional[0]};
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
