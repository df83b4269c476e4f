/*
 * Turns argv into a CommandLine or a failure that says what is wrong, and builds the help and
 * version texts. ParseCommandLine walks the arguments once: names are collected, and each option
 * goes through OptionWords to ParseOption, which looks first in the settings table and then in
 * kOptionRules. Only after the walk are the names given their roles and the combinations of
 * options checked, so options and names may come in any order. The walk and OptionWords share one
 * argument index, which moves on when a value is taken from the next argument.
 */
#include "app/command_line.h"

#include <charconv>
#include <functional>
#include <limits>
#include <string_view>
#include <vector>

#include "app/blend_feedback.h"
#include "common/printable_text.h"
#include "output/output_names.h"
#include "output/picture_formats.h"
#include "output/stream_choice.h"
#include "settings/setting_declarations.h"
#include "vasquil_version.h"

extern "C" {
#include <libavutil/parseutils.h>
}

namespace vasquil_cli {
namespace {

using vasquil::kSettings;
using vasquil::SettingDeclaration;

// The limit is also written out in the message of --jobs, so the two change together.
constexpr int32_t kMostJobs = 1024;

// The whole text has to be the number: "12x", " 12" and "+12" are refused, and so is a number
// beyond 32 bits. A minus sign is read, so the callers check the range themselves.
bool ParseInteger(std::string_view text, int32_t* value) {
  const char* end = text.data() + text.size();
  const auto [stop, result] = std::from_chars(text.data(), end, *value);
  return result == std::errc() && stop == end && !text.empty();
}

// ffmpeg's time syntax: seconds, or [HH:]MM:SS[.m...].
bool ParseTime(const std::string& text, int64_t* microseconds) {
  // The last argument, 1, has ffmpeg read a duration and not a date. A duration may be negative
  // there, hence the check at the end. "1.5" gives 1500000 and "01:30" gives 90000000.
  return !text.empty() && av_parse_time(microseconds, text.c_str(), 1) == 0 && *microseconds >= 0;
}

// The short options as ffmpeg spells them.
std::string_view LongName(std::string_view argument) {
  // Only the exact short spelling is translated. "-y=1" stays as it is and ends as an unknown
  // option in ParseCommandLine.
  if (argument == "-y") return "--overwrite";
  if (argument == "-n") return "--no-overwrite";
  if (argument == "-an") return "--no-sound";
  if (argument == "-sn") return "--no-subtitles";
  if (argument == "-dn") return "--no-data";
  return argument;
}

// The help and the message of --quality write this limit out as 51, so they change with it.
constexpr int32_t kWorstQuality = 51;

// "  --threshold N        threshold in thousandths, 1 to 999 (default 500)", a
// line for each setting.
std::string SettingOptionsHelp() {
  // The descriptions line up at column 23: "  --threshold N" has 15 characters and gets 8 spaces.
  // An option of 23 characters or more still gets one space, so that it does not run into its
  // description.
  std::string help;
  for (const SettingDeclaration& setting : kSettings) {
    std::string option = std::string("  ") + setting.flag + " " + setting.placeholder;
    option += std::string(option.size() < 23 ? 23 - option.size() : 1, ' ');
    help += option + setting.shownAs + " (default " + std::to_string(setting.defaultValue) + ")\n";
  }
  return help;
}

// Returns a pointer into kSettings itself, not to a copy, because ParseOption works out the
// setting's index from it. Null means that the flag is no setting, and the search goes on in
// kOptionRules.
const SettingDeclaration* SettingOfFlag(const std::string& flag) {
  for (const SettingDeclaration& setting : kSettings) {
    if (flag == setting.flag) return &setting;
  }
  return nullptr;
}

// The wording that follows "expected" in ReadNumber's message. A power of two is described by its
// lowest value alone, any other setting by both ends of its range.
std::string Expected(const SettingDeclaration& setting) {
  const std::string lowest = std::to_string(setting.lowest);
  return std::string(setting.unit) +
         (setting.powerOfTwo ? " of at least " + lowest
                             : " from " + lowest + " to " + std::to_string(setting.highest));
}

}  // namespace

// The picture extensions, the settings' lines, the default threshold and the two advised
// thresholds are put in from the code's own values, so they follow a change there. The other
// limits and option names are plain text here: a new rule in kOptionRules needs its line added by
// hand.
std::string UsageText() {
  return "usage: vasquil INPUT [OUTPUT] [options]\n"
         "  or:  vasquil INPUT... FOLDER [options]\n"
         "  or:  vasquil INPUT... --output-dir FOLDER [options]\n"
         "Cleans noise from a picture or a video with the Vasquil filter module.\n"
         "Pictures in: whatever ffmpeg's libraries decode (PNG, JPEG, BMP, TIFF, WebP, TGA,\n"
         "PPM, ...); out: " +
         PictureExtensionList(true) +
         ", by OUTPUT's extension.\n"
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
         "  -an, --no-sound      leave out every sound stream of a video\n"
         "  -sn, --no-subtitles  leave out every subtitle stream\n"
         "  -dn, --no-data       leave out every data stream\n"
         "  --map STREAMS        take only these streams besides the video; repeatable\n"
         "  --keep-going         clean what decodes of a damaged input and say what was lost\n"
         "  -y, --overwrite      replace an existing OUTPUT without asking\n"
         "  -n, --no-overwrite   keep an existing OUTPUT: the run is refused\n"
         "  --output-dir DIR     clean every INPUT into DIR, under its own name\n"
         "  --format EXT         with an output folder: the outputs' extension (png, mkv, ...)\n"
         "  --start TIME         clean a video from TIME on (seconds or [HH:]MM:SS[.m])\n"
         "  --duration TIME      clean only this long a part of a video\n"
         "  --frames N           clean only N frames of a video\n"
         "  --part K/N           clean part K of a video cut into N parts at frame boundaries\n"
         "  --join PARTS... --from VIDEO OUTPUT  join the cleaned parts, with VIDEO's sound, "
         "subtitles, chapters\n"
         "  --module FILE        the filter module (default: beside it or in ../lib/vasquil/)\n"
         "  --describe           print the settings line and the script call\n"
         "  --version            print the version\n"
         "  --help               print this text\n"
         "\n"
         "The default threshold, " +
         std::to_string(vasquil::kThreshold.defaultValue) +
         ", blends little of most noise: try --threshold " + std::to_string(kLightNoiseThreshold) +
         "\nfor light noise, " + std::to_string(kStrongNoiseThreshold) +
         " for strong noise.\n"
         "STREAMS as ffmpeg's -map takes them: a, s:1, m:language:eng, 2 or 0:a; -STREAMS\n"
         "leaves them out, STREAMS? may match none. Text subtitles the output's container\n"
         "cannot hold are written in a text form it holds; subtitles and data streams it\n"
         "holds in no form are left out with a line; any other stream refuses the run.\n"
         "Without OUTPUT it only prints the settings line and the script call.\n"
         "A folder as INPUT stands for its files; with several INPUTs, a folder INPUT or an\n"
         "existing folder as OUTPUT, each file is cleaned into the folder, a line each\n"
         "with its share of pixels blended.\n"
         "An existing OUTPUT is asked about on a terminal and refused elsewhere, without -y.\n"
         "On a terminal it shows progress and, at the end, the share of pixels blended:\n"
         "the pixels the module changed (a new colour, or marked as blended). Where that\n"
         "is under 1 %, the picture looks as it was, and it names a threshold to try.\n"
         "Exit status: 0 done, 1 failed, 2 bad command line, 129/130/143 stopped by a signal.\n";
}

std::string VersionText() {
  return std::string("vasquil ") + VASQUIL_VERSION + "\n";
}

namespace {

// One option as the command line gives it, "--name value" or
// "--name=value", with the arguments after it.
class OptionWords {
 public:
  // `next` is the index of the option in argv and belongs to the caller's loop. It has to outlive
  // this object, which moves it forward when a value is taken.
  OptionWords(std::string name, std::optional<std::string> inlineValue, int argc,
              const char* const* argv, int* next)
      : name_(std::move(name)),
        inlineValue_(std::move(inlineValue)),
        argc_(argc),
        argv_(argv),
        next_(next) {}

  const std::string& name() const { return name_; }
  // An option without a value sets `target`.
  std::optional<Failure> Flag(bool* target) const {
    // Even an empty inline value counts as one, so "--lossless=" is refused like "--lossless=1".
    if (inlineValue_) return BadCommandLine(name_ + " takes no value");
    *target = true;
    return std::nullopt;
  }
  // The option's value, after "=" or as the next argument.
  std::optional<Failure> Value(std::string* target) {
    // An inline value leaves the index alone. It may be empty here; Text is the variant that
    // refuses that.
    if (inlineValue_) {
      *target = *inlineValue_;
      return std::nullopt;
    }
    // The next argument is taken whatever it looks like, so "--map -s" reads "-s" as the value.
    // Moving the shared index on to it keeps the caller's loop from reading the value again as a
    // name or an option. A second call for the same option would take one more argument.
    if (*next_ + 1 >= argc_) return BadCommandLine(name_ + " needs a value");
    *target = argv_[++*next_];
    return std::nullopt;
  }
  // A value that may not be empty.
  std::optional<Failure> Text(std::string* target) {
    if (auto failure = Value(target)) return failure;
    if (target->empty()) return BadCommandLine(name_ + " needs a value");
    return std::nullopt;
  }

 private:
  std::string name_;
  // Empty optional: no "=" was given. An empty string inside it: "--name=" was.
  std::optional<std::string> inlineValue_;
  int argc_;
  const char* const* argv_;
  // Points to the loop index of ParseCommandLine.
  int* next_;
};

// Serves both --start and --duration; the option's name chooses the field. Zero is accepted for
// either, and a failure leaves both fields as they were.
std::optional<Failure> ParseTimeOption(OptionWords& words, CommandLine& commandLine) {
  std::string text;
  int64_t microseconds = 0;
  if (auto failure = words.Value(&text)) return failure;
  if (!ParseTime(text, &microseconds)) {
    return BadCommandLine(words.name() + ": expected a time in seconds or [HH:]MM:SS[.m], got '" +
                          text + "'");
  }
  (words.name() == "--start" ? commandLine.startMicroseconds : commandLine.durationMicroseconds) =
      microseconds;
  return std::nullopt;
}

// A whole number that `accepts` takes into `target`, or the failure that
// says what `expected` (with the value given).
template <typename Target>
std::optional<Failure> ReadNumber(OptionWords& words, const std::function<bool(int32_t)>& accepts,
                                  const std::string& expected, Target* target) {
  // The number is read as 32 bits and checked before the cast, so `target`, whatever its type, is
  // written only with an accepted value. For --jobs, "-1" is refused by `accepts` and never
  // becomes a huge unsigned count.
  std::string text;
  int32_t number = 0;
  if (auto failure = words.Value(&text)) return failure;
  if (!ParseInteger(text, &number) || !accepts(number)) {
    return BadCommandLine(words.name() + ": expected " + expected + ", got '" + text + "'");
  }
  *target = static_cast<Target>(number);
  return std::nullopt;
}

// Bounds N, and through it K; the message of --part takes the number from here.
constexpr int32_t kMostParts = 100000;

// K/N: part K, from 1, of N.
std::optional<Failure> ParsePart(OptionWords& words, CommandLine& commandLine) {
  // "2/5" gives index 2 and count 5. "1/2/3" is refused, because the text after the first slash,
  // "2/3", is no whole number.
  std::string text;
  if (auto failure = words.Value(&text)) return failure;
  const size_t slash = text.find('/');
  PartChoice part;
  // The test for a missing slash has to come first, since the two cuts after it rely on a real
  // position. The part is built in a local, so a refused value never reaches the command line.
  if (slash == std::string::npos ||
      !ParseInteger(std::string_view(text).substr(0, slash), &part.index) ||
      !ParseInteger(std::string_view(text).substr(slash + 1), &part.count) || part.count < 1 ||
      part.count > kMostParts || part.index < 1 || part.index > part.count) {
    return BadCommandLine("--part: expected K/N, part K from 1 to N of N parts (N up to " +
                          std::to_string(kMostParts) + "), got '" + text + "'");
  }
  commandLine.part = part;
  return std::nullopt;
}

// Serves both --output-dir and --format, told apart by the option's name. The value is written
// straight into its field and then adjusted and checked there.
std::optional<Failure> ParseFolderOrFormat(OptionWords& words, CommandLine& commandLine) {
  const bool format = words.name() == "--format";
  std::string* target = format ? &commandLine.format : &commandLine.outputDir;
  if (auto failure = words.Value(target)) return failure;
  // ".png" and "png" mean the same. One dot is removed before the check for emptiness, so "."
  // alone is refused. A slash is refused in an extension only, as a folder may well contain one.
  if (format && !target->empty() && target->front() == '.') target->erase(0, 1);
  if (target->empty() || (format && target->find('/') != std::string::npos)) {
    return BadCommandLine(words.name() +
                          (format ? " needs an extension such as png or mkv" : " needs a folder"));
  }
  return std::nullopt;
}

std::optional<Failure> ParseEncoderOption(OptionWords& words, CommandLine& commandLine) {
  std::string text;
  if (auto failure = words.Value(&text)) return failure;
  // Cut at the first "=", so a value may hold more of them: "a=b=c" gives key "a" and value "b=c".
  // An empty key is refused, an empty value is not. Repeated options are added in the order given,
  // with no check for a key given twice.
  const size_t equals = text.find('=');
  if (equals == 0 || equals == std::string::npos) {
    return BadCommandLine("--encoder-option: expected KEY=VALUE, got '" + text + "'");
  }
  commandLine.encoderOptions.emplace_back(text.substr(0, equals), text.substr(equals + 1));
  return std::nullopt;
}

// How each option other than the settings is read.
using OptionParser = std::optional<Failure> (*)(OptionWords&, CommandLine&);
// A plain function pointer is enough because no lambda in the table captures anything; what a
// parser needs comes in through its two arguments.
struct OptionRule {
  std::string_view name;
  OptionParser parse;
};

// Looked up by the long name only, as LongName has already translated the short ones. Options that
// take a value use Value, Text or ReadNumber, the others use Flag.
const OptionRule kOptionRules[] = {
    {"--help", [](OptionWords& w, CommandLine& c) { return w.Flag(&c.help); }},
    {"--version", [](OptionWords& w, CommandLine& c) { return w.Flag(&c.version); }},
    {"--keep-going", [](OptionWords& w, CommandLine& c) { return w.Flag(&c.keepGoing); }},
    {"--describe", [](OptionWords& w, CommandLine& c) { return w.Flag(&c.describe); }},
    {"--lossless", [](OptionWords& w, CommandLine& c) { return w.Flag(&c.lossless); }},
    {"--overwrite",
     [](OptionWords& w, CommandLine& c) {
       // `given` is thrown away: Flag is called only to refuse a value, as in "--overwrite=1". The
       // choice shares one field with --no-overwrite, so the later of the two on the command line
       // wins.
       bool given = false;
       c.overwrite = CommandLine::Overwrite::kYes;
       return w.Flag(&given);
     }},
    {"--no-overwrite",
     [](OptionWords& w, CommandLine& c) {
       bool given = false;
       c.overwrite = CommandLine::Overwrite::kNo;
       return w.Flag(&given);
     }},
    {"--no-sound", [](OptionWords& w, CommandLine& c) { return w.Flag(&c.noSound); }},
    {"--no-subtitles", [](OptionWords& w, CommandLine& c) { return w.Flag(&c.noSubtitles); }},
    {"--no-data", [](OptionWords& w, CommandLine& c) { return w.Flag(&c.noData); }},
    {"--map",
     [](OptionWords& w, CommandLine& c) -> std::optional<Failure> {
       std::string map;
       // Each --map is checked for its form as it is read and added behind the earlier ones, which
       // keeps the order of the command line.
       if (auto failure = w.Text(&map)) return failure;
       if (!IsStreamMap(map)) {
         return BadCommandLine("--map " + Printable(map) +
                               ": expected a stream of the one input, such as a, s:1 or 0:2");
       }
       c.maps.push_back(map);
       return std::nullopt;
     }},
    {"--start", ParseTimeOption},
    {"--duration", ParseTimeOption},
    {"--frames",
     [](OptionWords& w, CommandLine& c) {
       return ReadNumber(
           w, [](int32_t n) { return n >= 1; }, "a number of frames of at least 1", &c.frames);
     }},
    {"--part", ParsePart},
    {"--join", [](OptionWords& w, CommandLine& c) { return w.Flag(&c.join); }},
    {"--from", [](OptionWords& w, CommandLine& c) { return w.Text(&c.joinSource); }},
    {"--output-dir", ParseFolderOrFormat},
    {"--format", ParseFolderOrFormat},
    {"--quality",
     [](OptionWords& w, CommandLine& c) {
       return ReadNumber(
           w, [](int32_t n) { return n >= 0 && n <= kWorstQuality; }, "a level from 0 (best) to 51",
           &c.quality);
     }},
    {"--encoder-option", ParseEncoderOption},
    {"--jobs",
     [](OptionWords& w, CommandLine& c) {
       return ReadNumber(
           w, [](int32_t n) { return n >= 1 && n <= kMostJobs; },
           "a number of threads from 1 to 1024", &c.jobs);
     }},
    {"--script",
     [](OptionWords& w, CommandLine& c) -> std::optional<Failure> {
       std::string text;
       // Value and not Text: an empty call is not refused here but handed on in c.script.
       if (auto failure = w.Value(&text)) return failure;
       c.script = text;
       return std::nullopt;
     }},
    {"--module", [](OptionWords& w, CommandLine& c) { return w.Text(&c.module); }},
    {"--side-by-side", [](OptionWords& w, CommandLine& c) { return w.Text(&c.sideBySide); }},
    {"--video-codec", [](OptionWords& w, CommandLine& c) { return w.Text(&c.videoCodec); }},
};

// One option: a setting of the table, or one of kOptionRules.
std::optional<Failure> ParseOption(OptionWords& words, CommandLine& commandLine) {
  if (const SettingDeclaration* setting = SettingOfFlag(words.name())) {
    // The setting's place in kSettings is also its place in commandLine.settings: the third entry
    // of the table gives index 2. Both have to keep the same order and length.
    return ReadNumber(
        words, [setting](int32_t n) { return setting->Accepts(n); }, Expected(*setting),
        &commandLine.settings[setting - kSettings]);
  }
  for (const OptionRule& rule : kOptionRules) {
    if (words.name() == rule.name) return rule.parse(words, commandLine);
  }
  return BadCommandLine("unknown option " + words.name() + " (see vasquil --help)");
}

// --join PARTS... --from SOURCE OUTPUT, and the options that go with it.
std::optional<Failure> TakeJoin(std::vector<std::string> positional, CommandLine& commandLine) {
  // Used in place of TakePositional, so that three or more names are not taken as inputs and a
  // folder. "a.mkv b.mkv out.mkv" gives two inputs and the output out.mkv; a single part is
  // enough.
  if (commandLine.joinSource.empty()) {
    return BadCommandLine("--join needs --from VIDEO, the video the parts were cut from");
  }
  if (positional.size() < 2) return BadCommandLine("--join needs the PARTS and an OUTPUT");
  // These options would have no effect on a join, so they are refused and not silently ignored.
  if (commandLine.part || !commandLine.sideBySide.empty() || !commandLine.outputDir.empty() ||
      commandLine.startMicroseconds || commandLine.durationMicroseconds || commandLine.frames) {
    return BadCommandLine(
        "--join copies the parts as they are; it takes no --part, --side-by-side, "
        "--output-dir, --start, --duration or --frames");
  }
  commandLine.output = positional.back();
  positional.pop_back();
  commandLine.inputs = std::move(positional);
  // `input` repeats the first of `inputs`, as TakePositional does. There is one, because at least
  // two names were given and only the last was removed.
  commandLine.input = commandLine.inputs.front();
  return std::nullopt;
}

// --part K/N: one whole video into one video OUTPUT.
std::optional<Failure> CheckPart(const CommandLine& commandLine) {
  // Runs after TakePositional, whose results it reads.
  if (commandLine.startMicroseconds || commandLine.durationMicroseconds || commandLine.frames) {
    return BadCommandLine(
        "--part cuts the whole video; it excludes --start, --duration and --frames");
  }
  // This also refuses three or more names without --output-dir, since TakePositional has by then
  // made the last of them the output folder.
  if (!commandLine.outputDir.empty() || commandLine.inputs.size() > 1) {
    return BadCommandLine("--part cleans one video into one OUTPUT");
  }
  if (!commandLine.sideBySide.empty()) {
    return BadCommandLine("--part and --side-by-side exclude each other");
  }
  // TakePositional accepts a missing OUTPUT and turns the run into a description; a part has
  // nothing to describe, so it is refused here.
  if (commandLine.output.empty()) return BadCommandLine("--part needs an OUTPUT");
  if (IsPictureName(commandLine.output)) {
    return BadCommandLine(Printable(commandLine.output) +
                          ": a part is written as a video (.mkv, .mp4, ...)");
  }
  return std::nullopt;
}

// The names that are not options: INPUT [OUTPUT], or INPUT... FOLDER.
std::optional<Failure> TakePositional(std::vector<std::string> positional,
                                      CommandLine& commandLine) {
  // INPUT... FOLDER: more than two names end with the folder.
  if (commandLine.outputDir.empty() && positional.size() > 2) {
    // "a.png b.png out" gives the folder out and two inputs. With exactly two names the second
    // goes into `output`, even if it is a folder: this function does not look at the disk.
    commandLine.outputDir = positional.back();
    positional.pop_back();
  }
  // With a folder every name left is an input, and `output` stays empty. Returning here keeps the
  // rule below, no OUTPUT means describe, from applying to a batch.
  if (!commandLine.outputDir.empty()) {
    commandLine.inputs = positional;
    if (positional.empty()) return BadCommandLine("no INPUT given (see vasquil --help)");
    commandLine.input = positional.front();
    return std::nullopt;
  }
  if (positional.size() >= 1) commandLine.input = positional[0];
  if (positional.size() >= 1) commandLine.inputs = {positional[0]};
  if (positional.size() == 2) commandLine.output = positional[1];
  if (commandLine.output.empty()) {
    if (!commandLine.sideBySide.empty()) {
      return BadCommandLine("--side-by-side needs an OUTPUT as well");
    }
    // --describe alone is a complete command line: the settings can be printed without an INPUT.
    if (commandLine.input.empty() && !commandLine.describe) {
      return BadCommandLine("no INPUT given (see vasquil --help)");
    }
    commandLine.describe = true;
  }
  return std::nullopt;
}

}  // namespace

Result<CommandLine> ParseCommandLine(int argc, const char* const* argv) {
  CommandLine commandLine;
  std::vector<std::string> positional;
  for (int i = 1; i < argc; ++i) {
    // The view points into argv or at a literal, both of which outlive the loop.
    std::string_view argument = LongName(argv[i]);
    // What does not begin with "--" is a name, unless it has a single dash and more after it,
    // which is an unknown short option. "-" alone and an empty argument count as names.
    if (argument.size() < 2 || argument.substr(0, 2) != "--") {
      if (argument.size() > 1 && argument[0] == '-') {
        return BadCommandLine("unknown option " + std::string(argument) + " (see vasquil --help)");
      }
      positional.emplace_back(argument);
      continue;
    }
    if (argument == "--") {
      // After "--" the arguments are taken raw, without LongName, so a file may be called "-y" or
      // "--help".
      for (++i; i < argc; ++i) positional.emplace_back(argv[i]);
      break;
    }
    // Both "--name value" and "--name=value".
    std::string name(argument);
    std::optional<std::string> inlineValue;
    // Cut at the first "=" only: "--encoder-option=preset=slow" gives the name "--encoder-option"
    // and the value "preset=slow".
    if (const size_t equals = name.find('='); equals != std::string::npos) {
      inlineValue = name.substr(equals + 1);
      name.resize(equals);
    }
    // Handing over &i lets the option step past its own value; the loop's ++i then reaches the
    // argument after it.
    OptionWords words(std::move(name), std::move(inlineValue), argc, argv, &i);
    if (auto failure = ParseOption(words, commandLine)) return *std::move(failure);
  }
  // Stands after the loop, so a bad option is reported even beside --help, but before the checks
  // below, so that --help needs no INPUT.
  if (commandLine.help || commandLine.version) return commandLine;
  if (commandLine.lossless && commandLine.quality) {
    return BadCommandLine("--quality and --lossless exclude each other");
  }
  if (commandLine.join) {
    if (auto failure = TakeJoin(std::move(positional), commandLine)) return *std::move(failure);
    return commandLine;
  }
  // A join has returned by now, so a source still set here came without --join.
  if (!commandLine.joinSource.empty()) return BadCommandLine("--from goes with --join");
  if (auto failure = TakePositional(std::move(positional), commandLine)) {
    return *std::move(failure);
  }
  if (commandLine.part) {
    if (auto failure = CheckPart(commandLine)) return *std::move(failure);
  }
  return commandLine;
}

}  // namespace vasquil_cli
