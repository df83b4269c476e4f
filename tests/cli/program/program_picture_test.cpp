// The program on real picture files made here with ffmpeg, checked against
// the module's own frames through the host library.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "filter_instance.h"
#include "program_under_test.h"
#include "support/module_under_test.h"
#include "vasquil_version.h"

namespace {

namespace fs = std::filesystem;
using vasquil_test::CleanedByHost;
using vasquil_test::DecodedFrames;
using vasquil_test::Ffmpeg;
using vasquil_test::FilesIn;
using vasquil_test::FreshFolder;
using vasquil_test::NoisyTestPicture;
using vasquil_test::Probe;
using vasquil_test::ReadBytes;
using vasquil_test::RunVasquil;
using vasquil_test::TestPicture;
using vasquil_test::WriteBytes;
using vasquil_test::WritePictureFile;

// Decodes a file that should hold exactly one frame. The count is a soft check, so a file that
// decodes to nothing gives a picture with empty pixels: frames[0] is never read out of range, and
// the caller's comparison then fails with a message of its own.
TestPicture DecodedPicture(const std::string& path, int32_t width, int32_t height) {
  const auto frames = DecodedFrames(path, width, height);
  EXPECT_EQ(frames.size(), 1u) << path;
  return TestPicture{width, height, frames.empty() ? std::string() : frames[0]};
}

// Lossless formats in and out, at odd sizes: the output is the host's own
// frame, bit for bit, and the alpha channel comes through as it was.
TEST(ProgramPicture, OutputIsThePictureTheHostGives) {
  // One conversion: the input's name and pixel format, the output's name, the size, and the
  // options passed. threshold and spacing repeat in numbers what the options mean, because the
  // host works out the expected frame from them and never sees the option text.
  struct Case {
    const char* input;
    const char* inputFormat;
    const char* output;
    bool alpha;
    int32_t width, height;
    std::vector<std::string> options;
    int32_t threshold, spacing;  // what the options set
  };
  // The settings arrive by option, by a bare Config call and by a call with its full object path,
  // and all must reach the module alike. The row with no options pins the defaults, 500 and 4. The
  // 1 x 1 row is the smallest picture possible.
  const Case cases[] = {
      {"in.png", "rgba", "out.png", true, 37, 23, {"--threshold", "900"}, 900, 4},
      {"in.png", "rgb24", "out.png", false, 1, 1, {"--threshold", "900"}, 900, 4},
      {"in.bmp", "bgr24", "out.tif", false, 16, 31, {"--script", "Config(950, 8)"}, 950, 8},
      {"in.tga",
       "bgra",
       "out.png",
       true,
       11,
       19,
       {"--script", "VirtualDub.video.filters.instance[0].Config(800, 2);"},
       800,
       2},
      {"in.ppm", "rgb24", "out.webp", false, 29, 12, {"--threshold", "990"}, 990, 4},
      {"in.tif",
       "rgb24",
       "out.bmp",
       false,
       40,
       30,
       {"--spacing", "16", "--threshold", "700"},
       700,
       16},
      {"in.webp", "bgra", "out.png", false, 33, 17, {}, 500, 4},
      // A name that would be a pattern of numbered files to ffmpeg.
      {"take%03d.png", "rgb24", "cleaned.png", false, 9, 7, {"--threshold", "900"}, 900, 4},
  };
  // Raised before each use, so each case gets its own noise, from seed 1 up, and the same noise
  // again on the next run of the test.
  int seed = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.input) + " -> " + c.output);
    const std::string folder = FreshFolder("picture");
    const std::string input = folder + "/" + c.input, output = folder + "/" + c.output;
    const TestPicture source = NoisyTestPicture(c.width, c.height, c.alpha, ++seed);
    std::vector<std::string> extra;
    // WebP is lossy unless told otherwise, and a lossy input would not decode back to the source
    // pixels the checks below compare with.
    if (std::string(c.input) == "in.webp") extra = {"-lossless", "1"};
    // Made and checked under a plain name, then given the case's own.
    const std::string plain = folder + "/plain" + fs::path(input).extension().string();
    WritePictureFile(plain, source, c.inputFormat, extra);
    // Stops the case if making the input already changed a pixel. Without this, a difference in
    // the output could come from the input file and not from the program.
    ASSERT_EQ(DecodedPicture(plain, c.width, c.height).bgra, source.bgra) << "a lossless input";
    // A rename and not a copy, so the plain name is gone before the folder is listed at the end of
    // the case.
    fs::rename(plain, input);

    std::vector<std::string> arguments = {input, output, "-y"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const auto run = RunVasquil(arguments);
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.errors, "");

    // Worked out from the pixels in memory, so the program's own reading and writing of files has
    // no part in the expected frame.
    const TestPicture expected = CleanedByHost(source, c.threshold, c.spacing);
    // Guards against a test that passes because nothing happened: if the filter left the picture
    // alone, a program that merely copied it would pass too. The 1 x 1 picture and the row at the
    // default threshold of 500 are exempt, as they may blend nothing.
    if (c.width > 1 && c.threshold >= 700) {
      EXPECT_NE(expected.bgra, source.bgra) << "the filter blended nothing";
    }
    EXPECT_EQ(DecodedPicture(output, c.width, c.height).bgra, expected.bgra);
    // The folder must hold the input and the output alone, so a temporary file left behind fails
    // here. The names are sorted to match the listing: take%03d.png and cleaned.png swap places,
    // while in.png and out.png stay.
    std::vector<std::string> names = {c.input, c.output};
    std::sort(names.begin(), names.end());
    EXPECT_EQ(FilesIn(folder), names);
  }
}

// Each output format by its extension, in the input's pixel format where
// the encoder takes it.
TEST(ProgramPicture, WritesEachFormatByItsExtension) {
  const std::string folder = FreshFolder("formats");
  const TestPicture source = NoisyTestPicture(24, 18, false, 3);
  WritePictureFile(folder + "/in.png", source, "rgb24");
  WritePictureFile(folder + "/in.jpg", source, "yuvj420p");
  // Each pair is "input|output" and the codec and pixel format expected. out.TIFF shows that the
  // case of the extension does not matter. A JPEG made from RGB keeps full colour resolution
  // (yuvj444p), while one made from a yuvj420p JPEG stays yuvj420p.
  const std::pair<std::string, std::string> cases[] = {
      {"in.png|out.png", "png,rgb24"},      {"in.png|out.bmp", "bmp,bgr24"},
      {"in.png|out.TIFF", "tiff,rgb24"},    {"in.png|out.webp", "webp,argb"},
      {"in.png|out.jpg", "mjpeg,yuvj444p"}, {"in.jpg|out.jpeg", "mjpeg,yuvj420p"},
      {"in.jpg|out.png", "png,rgb24"},
  };
  for (const auto& [names, expected] : cases) {
    // Splits at the bar: in "in.png|out.bmp" it is at index 6, so the input is the first 6
    // characters and the output starts at 7.
    const std::string input = folder + "/" + names.substr(0, names.find('|'));
    const std::string output = folder + "/" + names.substr(names.find('|') + 1);
    // -y is needed because out.png is written twice, by the first case and again by the last.
    const auto run = RunVasquil({input, output, "--threshold", "950", "-y"});
    ASSERT_EQ(run.status, 0) << names << ": " << run.errors;
    EXPECT_EQ(Probe(output, "stream=codec_name,pix_fmt"), expected + "\n") << names;
    EXPECT_EQ(Probe(output, "stream=width,height"), "24,18\n") << names;
  }
}

TEST(ProgramPicture, SideBySideHoldsTheInputThenTheOutput) {
  const std::string folder = FreshFolder("side-by-side");
  const TestPicture source = NoisyTestPicture(21, 14, true, 5);
  WritePictureFile(folder + "/in.png", source, "rgba");
  const auto run = RunVasquil({folder + "/in.png", folder + "/out.png", "--side-by-side",
                               folder + "/both.png", "--threshold", "900"});
  ASSERT_EQ(run.status, 0) << run.errors;
  const TestPicture cleaned = DecodedPicture(folder + "/out.png", 21, 14);
  EXPECT_EQ(cleaned.bgra, CleanedByHost(source, 900, 4).bgra);
  // The joint picture is twice as wide, 42 pixels for an input of 21, and as high as the input.
  const TestPicture both = DecodedPicture(folder + "/both.png", 42, 14);
  // Bytes in one row of one half: 21 pixels of 4 bytes, 84. A row of the joint picture is 168
  // bytes, so row 1 has the input's pixels at 168 to 251 and the output's at 252 to 335.
  const size_t line = 21 * 4;
  for (size_t row = 0; row < 14; ++row) {
    // The left half is compared with the source, alpha included, and the right half with the
    // decoded output file, which was checked against the host above.
    EXPECT_EQ(both.bgra.substr(row * 2 * line, line), source.bgra.substr(row * line, line)) << row;
    EXPECT_EQ(both.bgra.substr(row * 2 * line + line, line), cleaned.bgra.substr(row * line, line))
        << row;
  }
}

// OUTPUT may be INPUT, with -y: the picture is read whole before the
// temporary file takes its place.
TEST(ProgramPicture, OutputMayReplaceTheInput) {
  const std::string folder = FreshFolder("in-place");
  const TestPicture source = NoisyTestPicture(19, 13, false, 8);
  WritePictureFile(folder + "/photo.png", source, "rgb24");
  const auto run =
      RunVasquil({folder + "/photo.png", folder + "/photo.png", "--threshold", "950", "-y"});
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(DecodedPicture(folder + "/photo.png", 19, 13).bgra, CleanedByHost(source, 950, 4).bgra);
  // The one name left shows that the temporary file took the place of the input and did not stay
  // beside it.
  EXPECT_EQ(FilesIn(folder), std::vector<std::string>{"photo.png"});
}

TEST(ProgramPicture, DescribeVersionAndHelp) {
  // The expected text is asked of the module itself, set up through the host with the same values,
  // so a change of wording in the module needs no change here.
  vhost::FilterInstance instance(vasquil_test::ModuleUnderTest());
  std::string error, call;
  ASSERT_TRUE(instance.CallScriptMethod("Config", {250, 8}, &error)) << error;
  ASSERT_TRUE(instance.ScriptString(&call));
  const std::string expected = std::string(vasquil_test::ModuleUnderTest().filter()->name) +
                               instance.Describe() + "\n" + call + "\n";
  // Two ways to the same text: --describe with a script, and a single name with no output. No file
  // called anything.png is made here, yet the second run must end with status 0.
  for (const auto& arguments :
       {std::vector<std::string>{"--describe", "--script", "Config(250, 8)"},
        std::vector<std::string>{"anything.png", "--threshold", "250", "--spacing", "8"}}) {
    const auto run = RunVasquil(arguments);
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.output, expected);
  }
  const auto version = RunVasquil({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.output, "vasquil " VASQUIL_VERSION "\n");

  // One line per option, each starting with two spaces and the option.
  const auto help = RunVasquil({"--help"});
  EXPECT_EQ(help.status, 0);
  std::vector<std::string> options;
  std::istringstream lines(help.output);
  for (std::string line; std::getline(lines, line);) {
    // rfind with position 0 tests only the start of the line. The option runs from column 2 to the
    // next space: in "  --jobs N" that space is at 8, so 6 characters are taken. With no space the
    // rest of the line is taken.
    if (line.rfind("  --", 0) == 0) options.push_back(line.substr(2, line.find(' ', 2) - 2));
    EXPECT_EQ(line.rfind("   ", 0), std::string::npos) << "a line that continues an option";
  }
  // Compares order as well as content, so an option added to the program, removed or moved in the
  // help must be changed here too.
  EXPECT_EQ(options,
            (std::vector<std::string>{
                "--threshold",   "--spacing",    "--script",   "--side-by-side",   "--jobs",
                "--video-codec", "--quality",    "--lossless", "--encoder-option", "--map",
                "--keep-going",  "--output-dir", "--format",   "--start",          "--duration",
                "--frames",      "--part",       "--join",     "--module",         "--describe",
                "--version",     "--help"}));
  EXPECT_NE(help.output.find("1 to 999 (default 500)"), std::string::npos);
}

// A BMP header that claims more pixels than a frame holds.
std::string HugeBitmapHeader(uint32_t side) {
  // The 14-byte file header and the 40-byte picture header, zeroed so that fields not set below
  // stay 0. No pixels follow, so the file is 54 bytes long whatever size it claims.
  std::string header(54, '\0');
  // Writes the low bytes of a value first, as BMP stores numbers: 54 in 4 bytes becomes 36 00 00
  // 00 in hex.
  auto put = [&](size_t at, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) header[at + i] = static_cast<char>(value >> (8 * i));
  };
  header[0] = 'B';
  header[1] = 'M';
  // The claimed file size. For a side of 20000 it is 54 + 1200000000, which fits in 32 bits; a
  // side above about 37800 would wrap around. Rows of 20000 pixels take 60000 bytes, a multiple of
  // 4, so they need no padding.
  put(2, 54 + side * side * 3, 4);
  put(10, 54, 4);
  put(14, 40, 4);
  put(18, side, 4);
  put(22, side, 4);
  put(26, 1, 2);
  put(28, 24, 2);
  return header;
}

// A PNG whose header declares 30000 x 30000 pixels, with a valid checksum.
std::string HugePngHeader() {
  // The CRC-32 that PNG uses, one bit at a time. 0 - (c & 1) is all ones when the low bit is set
  // and 0 when it is not, so the constant is mixed in only for a set bit. The checksum has to be
  // right, or a decoder may reject the header before it looks at the size.
  auto crc = [](const std::string& bytes) {
    uint32_t c = 0xFFFFFFFF;
    for (unsigned char b : bytes) {
      c ^= b;
      for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320 & (0 - (c & 1)));
    }
    return ~c;
  };
  // PNG stores numbers high byte first: 30000 is 0x7530 and becomes 00 00 75 30. The braces build
  // the string from single characters, so zero bytes are kept.
  auto big = [](uint32_t v) {
    return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
  };
  // The explicit length of 5 keeps the trailing zero bytes, which would end a plain C string. The
  // chunk's data is 4 + 4 + 5 bytes, the 13 written in front of it.
  const std::string body = "IHDR" + big(30000) + big(30000) + std::string("\x08\x02\0\0\0", 5);
  // The checksum covers the chunk's type and data but not its length, which is why body starts at
  // "IHDR". The file ends here, with no picture data behind the header.
  return std::string("\x89PNG\r\n\x1a\n", 8) + big(13) + body + big(crc(body));
}

// Every bad input ends with exactly one line naming the file, a non-zero
// status, and the earlier output left as it was, with nothing beside it.
TEST(ProgramPicture, HostileInputGetsOneLineAndLeavesTheOutputAlone) {
  const std::string folder = FreshFolder("bad-input");
  const std::string out = folder + "/out.png";
  const TestPicture source = NoisyTestPicture(48, 40, false, 1);
  std::vector<std::string> cutShort;
  for (const char* name : {"png", "bmp", "tga", "ppm", "gif", "tif", "webp", "jpg"}) {
    const std::string whole = folder + "/whole." + name;
    WritePictureFile(whole, source,
                     std::string(name) == "gif"   ? "pal8"
                     : std::string(name) == "jpg" ? "yuvj420p"
                                                  : "rgb24");
    // Keeping the first half leaves the header in place, so the format can still be told and the
    // failure comes while the picture is read. The whole file is then removed, and only the cut
    // one stays for the cases.
    const std::string bytes = ReadBytes(whole);
    WriteBytes(folder + "/cut." + name, bytes.substr(0, bytes.size() / 2));
    fs::remove(whole);
    cutShort.push_back(std::string("cut.") + name);
  }
  // A JPEG whose scan is overwritten in the middle.
  WritePictureFile(folder + "/scan.jpg", source, "yuvj420p");
  std::string jpeg = ReadBytes(folder + "/scan.jpg");
  // Overwrites 64 bytes and keeps the length, so this file is damaged without being cut short. Its
  // case expects the same message as the halved files.
  for (size_t i = jpeg.size() / 2; i < jpeg.size() / 2 + 64; ++i) jpeg[i] = '\xFF';
  WriteBytes(folder + "/scan.jpg", jpeg);
  WriteBytes(folder + "/notes.dat", "these are notes, not a picture\n");
  WriteBytes(folder + "/huge.bmp", HugeBitmapHeader(20000));
  WriteBytes(folder + "/huge.png", HugePngHeader());
  WriteBytes(folder + "/shot%d.png", "not a picture");
  WritePictureFile(folder + "/shot1.png", source, "rgb24");
  // Control characters in the name and in the content: an escape sequence printed raw would act on
  // the user's terminal. The message has to show the name with \x1b spelled out.
  WriteBytes(folder + "/esc\x1b[2J.png", "\x1b[31mred\x07");
  WriteBytes(out, "the output of an earlier run");
  // Serves twice: as a folder given for INPUT, and as a step in the path "/./sub/../out.png",
  // which leads back to the output only if this folder exists.
  fs::create_directory(folder + "/sub");
  const std::string good = folder + "/good.png";
  WritePictureFile(good, source, "rgb24");
  // Taken once every file is in place. Each case compares with this one listing, so no case may
  // add or remove a file for the cases after it.
  const auto before = FilesIn(folder);

  struct Case {
    std::vector<std::string> arguments;
    std::string says;
    int status;
  };
  // Status 1 goes with an input file or module that cannot be used, status 2 with a command line
  // that asks for something wrong. Columns in script messages count from 1: "Config(500, 4" has 13
  // characters, so the missing bracket is reported at column 14.
  std::vector<Case> cases = {
      {{folder + "/missing.png", out}, "missing.png: no such file", 1},
      // A folder is cleaned into a folder.
      {{folder + "/sub", out}, "out.png: is no folder, so it cannot take the cleaned files", 2},
      {{folder + "/notes.dat", out}, "notes.dat: not a picture or video", 1},
      {{folder + "/scan.jpg", out}, "scan.jpg: damaged or cut short", 1},
      {{folder + "/huge.png", out}, "huge.png: 30000x30000 is too large for a frame", 1},
      {{folder + "/huge.bmp", out}, "huge.bmp: damaged or cut short", 1},
      // The name as it is, not a pattern that reads shot1.png instead.
      {{folder + "/shot%d.png", out}, "shot%d.png: not a picture or video", 1},
      {{folder + "/esc\x1b[2J.png", out}, "esc\\x1b[2J.png: not a picture or video", 1},
      {{good, out, "--sharpen"}, "unknown option --sharpen", 2},
      {{good, out, "-x"}, "unknown option -x", 2},
      {{good, out, "--threshold"}, "--threshold needs a value", 2},
      {{good, out, "--threshold", "1000"}, "--threshold: expected thousandths from 1 to 999", 2},
      {{good, out, "--threshold", "0.5"}, "--threshold: expected thousandths", 2},
      {{good, out, "--spacing", "3"}, "--spacing: expected a power of two of at least 2", 2},
      {{good, out, "--jobs", "0"}, "--jobs: expected", 2},
      {{good, out, "--describe=yes"}, "--describe takes no value", 2},
      {{good, out, "--format", "png"}, "--format goes with an output folder", 2},
      {{good, out, "--start", "soon"}, "--start: expected a time in seconds or [HH:]MM:SS", 2},
      {{good, out, "--frames", "0"}, "--frames: expected a number of frames of at least 1", 2},
      {{good, out, "--overwrite=yes"}, "--overwrite takes no value", 2},
      // More than two names end with the output folder, made if missing.
      {{good, out, folder + "/nowhere/cleaned"}, "cleaned: cannot make the output folder", 2},
      {{good, out, "--script", "Config(500, 4"}, "--script: expected ',' or ')' at column 14", 2},
      {{good, out, "--script", "Sharpen(1)"}, "--script: the filter has no script method", 2},
      // A wrong call in the user's words: how many numbers, of which kind.
      {{good, out, "--script", "Config(1, 2, 3)"},
       "--script: Config takes 2 whole numbers, the threshold (thousandths from 1 to 999) and "
       "the spacing (a power of two of at least 2), as in Config(500, 4); 'Config(1, 2, 3)' "
       "gives 3",
       2},
      {{good, out, "--script", "Config(500)"}, "as in Config(500, 4); 'Config(500)' gives 1", 2},
      {{good, out, "--script", "Config()"}, "'Config()' gives none", 2},
      {{good, out, "--script", "Config(0.5, 4)"},
       "--script: expected a whole number at column 8, not '0.5': Config(0.5, 4)",
       2},
      {{good, out, "--script", "Config(\x1b[2J, 4)"},
       "--script: expected a whole number at column 8, not '\\x1b[2J'",
       2},
      {{good, out, "--module", folder + "/notes.dat"}, "notes.dat: cannot load module", 1},
      {{good, out, "--module", VASQUIL_EMPTY_MODULE_FILE}, "the module registered no filter", 1},
      {{good, folder + "/nowhere/out.png"}, "out.png: no such folder", 2},
      {{good, folder + "/out.mp4"}, "out.mp4: a picture is written as .png, .bmp", 2},
      {{good, out, "--side-by-side", folder + "/both.mkv"}, "both.mkv: a picture is written", 2},
      {{good, out, "--side-by-side", out},
       "out.png: --side-by-side names the same file as OUTPUT",
       2},
      {{good, out, "--side-by-side", folder + "/./sub/../out.png"},
       "--side-by-side names the same file as OUTPUT",
       2},
      {{good, out, "--side-by-side", good}, "--side-by-side names the INPUT file", 2},
  };
  // The halved files share one message, so their cases are made from the list of names, one for
  // each format.
  for (const std::string& name : cutShort) {
    cases.push_back({{folder + "/" + name, out}, name + ": damaged or cut short", 1});
  }
  for (Case& c : cases) {
    // An earlier output is replaced only by a run that succeeds.
    c.arguments.insert(c.arguments.begin(), "-y");
    const auto run = RunVasquil(c.arguments);
    SCOPED_TRACE(c.says);
    EXPECT_EQ(run.status, c.status) << run.errors;
    // The text is searched for anywhere in the message, since most cases give only its telling
    // part; the prefix and the single line end are checked separately below.
    EXPECT_NE(run.errors.find(c.says), std::string::npos) << run.errors;
    EXPECT_EQ(run.errors.rfind("vasquil: ", 0), 0u) << run.errors;
    EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1) << run.errors;
    // Counts bytes below 0x20 other than the line end. The cast matters where char is signed: a
    // byte of 0x80 or more would be negative there and be counted as a control character.
    EXPECT_EQ(std::count_if(run.errors.begin(), run.errors.end(),
                            [](char ch) { return ch != '\n' && (unsigned char)ch < 0x20; }),
              0)
        << "a raw control character";
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(ReadBytes(out), "the output of an earlier run");
    EXPECT_EQ(FilesIn(folder), before);
  }
}

// More than 8 bits a channel is read, blended at 8 bits, and said once.
TEST(ProgramPicture, DeepPicturesAreBlendedAtEightBits) {
  const std::string folder = FreshFolder("deep");
  const TestPicture source = NoisyTestPicture(20, 15, false, 2);
  WritePictureFile(folder + "/in.ppm", source, "rgb48be");
  const auto run = RunVasquil({folder + "/in.ppm", folder + "/out.png", "--threshold", "950"});
  ASSERT_EQ(run.status, 0) << run.errors;
  // Compares the whole of the error text, so the notice must come exactly once and with nothing
  // else beside it.
  EXPECT_EQ(run.errors, "vasquil: " + folder + "/in.ppm: more than 8 bits per channel; " +
                            "the blended pixels are made at 8 bits\n");
  EXPECT_EQ(Probe(folder + "/out.png", "stream=width,height"), "20,15\n");
}

// On a terminal the run ends with the share of pixels the module changed.
TEST(ProgramPicture, SaysHowMuchWasBlendedOnATerminal) {
  const std::string folder = FreshFolder("blended");
  const TestPicture source = NoisyTestPicture(40, 30, false, 4);
  WritePictureFile(folder + "/in.png", source, "rgb24");
  // One threshold that blends next to nothing and one that blends plenty, so the line is seen with
  // the hint and without it. The second run writes over the first one's output, hence -y.
  for (const char* threshold : {"1", "950"}) {
    const auto run = vasquil_test::RunVasquilOnTerminal(
        {folder + "/in.png", folder + "/out.png", "--threshold", threshold, "-y"});
    ASSERT_EQ(run.status, 0) << run.errors;
    // What the module changed, worked out here from the host's own frame.
    const TestPicture cleaned = CleanedByHost(source, std::stoi(threshold), 4);
    size_t changed = 0;
    for (size_t i = 0; i < source.bgra.size(); i += 4) {
      // Compares the three colour bytes and skips the fourth, alpha. A pixel counts once, however
      // many of its channels changed.
      changed += source.bgra.compare(i, 3, cleaned.bgra, i, 3) != 0 ? 1 : 0;
    }
    char line[256];
    // The limit is kept in whole numbers: of 1200 pixels, 11 changed gives 1100 < 1200 and the
    // hint, 12 gives 1200 and none. The hint's wording is the one for thresholds under 950, so the
    // run at 950 must blend at least 1 %. The line ends in \r\n because the terminal puts a
    // carriage return before each line feed.
    std::snprintf(
        line, sizeof line, "%s/out.png: %.1f %% of pixels blended%s\r\n", folder.c_str(),
        100.0 * double(changed) / (40 * 30),
        changed * 100 < 40 * 30 ? "; for noise try --threshold 950 (light) or 990 (strong)" : "");
    EXPECT_EQ(run.errors, line) << threshold;
  }
  // Not on a terminal: nothing.
  EXPECT_EQ(RunVasquil({folder + "/in.png", folder + "/out.png", "-y"}).errors, "");
}

// Where under 1 % of pixels blend, the picture looks as it was: the line
// names the threshold to try, by the threshold used; a batch gives every
// file's share in its line, as a single run says it, and the hint once.
TEST(ProgramPicture, LittleBlendedNamesAThresholdToTry) {
  const std::string folder = FreshFolder("blended-little");
  const std::string photos = folder + "/photos";
  fs::create_directories(photos);
  // A flat picture blends nowhere (every ratio is 1); the noisy one blends
  // well over 1 % from 950 up.
  TestPicture flat{40, 30, {}};
  for (int i = 0; i < 40 * 30; ++i) flat.bgra += std::string("\x40\x80\xC0\xFF", 4);
  WritePictureFile(photos + "/flat.png", flat, "rgb24");
  WritePictureFile(photos + "/noisy.png", NoisyTestPicture(40, 30, false, 4), "rgb24");
  // --help gives the same advice.
  EXPECT_NE(RunVasquil({"--help"})
                .output.find(
                    "The default threshold, 500, blends little of most noise: try --threshold 950\n"
                    "for light noise, 990 for strong noise.\n"),
            std::string::npos);
  const std::string tryBoth = "for noise try --threshold 950 (light) or 990 (strong)";
  const std::string tryStrong = "for strong noise try --threshold 990";
  struct Case {
    std::string script;  // the settings, as --script or options
    std::vector<std::string> options;
    std::string hint;  // for a file under 1 %
  };
  // The rows stand on both sides of each change of advice: 949 still names both thresholds, 950
  // names only the stronger one, and 990 has nothing further to suggest. The row with Config(980,
  // 4) shows that a threshold set by script counts like one set by option.
  const Case cases[] = {
      {"", {}, tryBoth},
      {"", {"--threshold", "949"}, tryBoth},
      {"", {"--threshold", "950"}, tryStrong},
      {"Config(980, 4)", {}, tryStrong},
      {"", {"--threshold", "990"}, ""},
  };
  for (const Case& c : cases) {
    std::vector<std::string> settings = c.options;
    if (!c.script.empty()) settings.insert(settings.end(), {"--script", c.script});
    SCOPED_TRACE(c.script + (c.options.empty() ? "" : c.options.back()));
    // Alone, on a terminal: the share, and the hint where it is little.
    std::map<std::string, std::string> shares;
    // How many of the two files blend under 1 %, for the batch's closing line: 2 at the defaults,
    // and 1 in the other rows, where only the flat picture does.
    int littleFiles = 0;
    for (const char* name : {"flat.png", "noisy.png"}) {
      std::vector<std::string> arguments = {photos + "/" + name, folder + "/" + name, "-y"};
      arguments.insert(arguments.end(), settings.begin(), settings.end());
      const auto run = vasquil_test::RunVasquilOnTerminal(arguments);
      ASSERT_EQ(run.status, 0) << run.errors;
      const std::string start = folder + "/" + name + ": ";
      ASSERT_EQ(run.errors.rfind(start, 0), 0u) << run.errors;
      const size_t end = run.errors.find(" % of pixels blended");
      ASSERT_NE(end, std::string::npos) << run.errors;
      // Keeps the number as the program printed it, for example "0.0", because the batch must
      // later give the very same text for this file.
      shares[name] = run.errors.substr(start.size(), end - start.size());
      // Reading the rounded number back is exact enough at this size: 11 of 1200 pixels prints as
      // 0.9 and 12 as 1.0, so rounding never carries a share over the limit.
      const bool little = std::stod(shares[name]) < 1.0;
      littleFiles += little ? 1 : 0;
      // At the defaults even the noisy picture blends little.
      if (std::string(name) == "flat.png" || settings.empty()) {
        EXPECT_TRUE(little) << run.errors;
      } else {
        EXPECT_FALSE(little) << run.errors;
      }
      // The full line, so a hint that is missing, or one given where enough was blended, fails the
      // test.
      EXPECT_EQ(run.errors, start + shares[name] + " % of pixels blended" +
                                (little && !c.hint.empty() ? "; " + c.hint : "") + "\r\n");
    }
    // In a batch, not on a terminal: a line a file with its share, and the
    // hint once at the end.
    const std::string cleaned = folder + "/cleaned";
    // The batch runs without -y, so the outputs of the previous case must be gone before it
    // starts.
    fs::remove_all(cleaned);
    std::vector<std::string> arguments = {photos, cleaned};
    arguments.insert(arguments.end(), settings.begin(), settings.end());
    const auto run = RunVasquil(arguments);
    ASSERT_EQ(run.status, 0) << run.errors;
    std::string expected;
    for (const char* name : {"flat.png", "noisy.png"}) {
      // A batch line names the input and the output, where the single run on a terminal names the
      // output alone. The shares come from the single runs above, so both ways of running have to
      // agree.
      expected += "vasquil: " + photos + "/" + name + " -> " + cleaned + "/" + name + ": " +
                  shares[name] + " % of pixels blended\n";
    }
    // At 990 there is no hint, and then the closing line as a whole is absent, not just its
    // advice.
    if (!c.hint.empty()) {
      expected += "vasquil: " + std::to_string(littleFiles) + " of 2 files under 1 % blended; " +
                  c.hint + "\n";
    }
    // Pictures run at once: their lines come in the order they finish.
    std::string got = run.errors;
    // If the noisy picture finished first, its line is at position 0 and the first two lines are
    // swapped: the second line, then the first, then whatever follows. The closing line is not
    // moved, so it still has to come last.
    const size_t noisyLine = got.find("vasquil: " + photos + "/noisy.png");
    if (noisyLine == 0) {
      const size_t split = got.find('\n') + 1;
      const size_t flatEnd = got.find('\n', split) + 1;
      got = got.substr(split, flatEnd - split) + got.substr(0, split) + got.substr(flatEnd);
    }
    EXPECT_EQ(got, expected);
  }
}

// The module is found beside the program, or where an install puts it.
TEST(ProgramPicture, FindsTheModuleBesideTheProgramOrInstalled) {
  // Three layouts: the program with no module near it, with the module in its own folder, and in
  // bin with the module in lib/vasquil next to bin.
  const std::string alone = FreshFolder("program-alone");
  const std::string beside = FreshFolder("program-with-module");
  const std::string installed = FreshFolder("program-installed");
  fs::create_directories(installed + "/bin");
  fs::create_directories(installed + "/lib/vasquil");
  const std::string program = fs::path(VASQUIL_PROGRAM_PATH).filename().string();
  // The program is copied and run from the copy, so that the search starts from each layout's
  // folder and not from where the program was built.
  for (const std::string& folder : {alone, beside, installed + "/bin"}) {
    fs::copy_file(VASQUIL_PROGRAM_PATH, folder + "/" + program);
  }
  fs::copy_file(VASQUIL_MODULE_PATH, beside + "/vasquil.so");
  fs::copy_file(VASQUIL_MODULE_PATH, installed + "/lib/vasquil/vasquil.so");
  for (const std::string& folder : {beside, installed + "/bin"}) {
    // --describe needs no picture but does need the module, since the Config call looked for in
    // the output is the module's own text.
    const auto found = vasquil_test::RunProgram(folder + "/" + program, {"--describe"});
    EXPECT_EQ(found.status, 0) << folder << ": " << found.errors;
    EXPECT_NE(found.output.find("Config("), std::string::npos) << folder;
  }
  // The counterpart to the two runs above: with no module in either place the program must fail.
  // This also shows that they did not succeed through a module found somewhere else.
  const auto missing = vasquil_test::RunProgram(alone + "/" + program, {"--describe"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.errors.find("vasquil.so: cannot load module"), std::string::npos)
      << missing.errors;
}

}  // namespace
