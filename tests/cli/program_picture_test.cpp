// The program on real picture files, checked against the module's own frames
// through the host library.
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <filesystem>

#include "filter_instance.h"
#include "program_under_test.h"
#include "support/module_under_test.h"

namespace {

using vasquil_cli::Picture;
using vasquil_cli::ReadPicture;
using vasquil_test::CleanedByHost;
using vasquil_test::FilesIn;
using vasquil_test::FreshFolder;
using vasquil_test::NoisyTestPicture;
using vasquil_test::ReadBytes;
using vasquil_test::RunVasquil;
using vasquil_test::WriteBytes;

// Every input format through stb's own writers; stb packs RGBA.
void WriteInput(const std::string& path, const Picture& picture) {
  // Picture bytes run blue, green, red, alpha, four to a pixel. Exchanging bytes 0 and 2 of each
  // group gives the red-first order that stb expects; the copy leaves the caller's picture as it
  // was.
  std::vector<uint8_t> rgba = picture.bgra;
  for (size_t i = 0; i < rgba.size(); i += 4) std::swap(rgba[i], rgba[i + 2]);
  const int channels = picture.hasAlpha ? 4 : 3;
  std::vector<uint8_t> packed;
  // Without alpha only the first three bytes of each group are kept, so two pixels shrink from 8
  // bytes to 6. The channel count handed to stb below must match this packing.
  for (size_t i = 0; i < rgba.size(); i += 4) {
    packed.insert(packed.end(), rgba.begin() + i, rgba.begin() + i + channels);
  }
  // The extension alone picks the writer. One that matches none of the four leaves ok at 0, and
  // the assertion at the end fails.
  const std::string extension = std::filesystem::path(path).extension().string();
  const int w = picture.width, h = picture.height;
  int ok = 0;
  // The last argument is the row stride; 0 tells stb that the rows are tightly packed.
  if (extension == ".png") ok = stbi_write_png(path.c_str(), w, h, channels, packed.data(), 0);
  if (extension == ".bmp") ok = stbi_write_bmp(path.c_str(), w, h, channels, packed.data());
  if (extension == ".tga") ok = stbi_write_tga(path.c_str(), w, h, channels, packed.data());
  if (extension == ".jpg") ok = stbi_write_jpg(path.c_str(), w, h, channels, packed.data(), 95);
  // A fatal assertion in a helper returns from the helper only, so the calling test is marked
  // failed but still goes on to its next line.
  ASSERT_TRUE(ok) << path;
}

// EXPECT is used because ASSERT needs a function that returns void. After a failed read the caller
// still gets a Picture, and the test carries on with it.
Picture ReadOrFail(const std::string& path) {
  Picture picture;
  std::string error;
  EXPECT_TRUE(ReadPicture(path, &picture, &error)) << error;
  return picture;
}

// Each case writes a noisy picture, runs the program on it, and compares the file it wrote byte
// for byte with what the host library gives for the same decoded input and settings.
TEST(ProgramPicture, OutputIsThePictureTheHostGives) {
  struct Case {
    const char* input;
    const char* output;
    bool alpha;
    int32_t width, height;
    std::vector<std::string> options;
    // An option that a case leaves out shows here as its default: a run with no options expects
    // 500 and 4, and one with only a threshold of 900 expects 900 and 4.
    int32_t threshold, spacing;  // what the options set
  };
  // The cases mix formats, alpha, both option styles and a script call with its full VirtualDub
  // prefix. Odd sizes such as 37 x 23 expose mistakes in row length, and 1 x 1 is the smallest
  // picture tried.
  const Case cases[] = {
      {"in.png", "out.png", true, 37, 23, {"--threshold", "900"}, 900, 4},
      {"in.png", "out.bmp", false, 16, 31, {"--script", "Config(950, 8)"}, 950, 8},
      {"in.bmp", "out.png", false, 29, 12, {}, 500, 4},
      {"in.tga",
       "out.bmp",
       true,
       11,
       19,
       {"--script", "VirtualDub.video.filters.instance[0].Config(800, 2);"},
       800,
       2},
      {"in.jpg", "out.png", false, 40, 30, {"--spacing", "16", "--threshold", "700"}, 700, 16},
      {"in.png", "out.png", false, 1, 1, {"--threshold", "900"}, 900, 4},
  };
  int seed = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.input) + " -> " + c.output);
    // The same folder name is reused and emptied for each case, so the file list at the end of the
    // loop holds nothing from the case before.
    const std::string folder = FreshFolder("picture");
    const std::string input = folder + "/" + c.input, output = folder + "/" + c.output;
    WriteInput(input, NoisyTestPicture(c.width, c.height, c.alpha, ++seed));
    // JPEG is lossy: what the filter gets is the picture as decoded.
    const Picture source = ReadOrFail(input);

    std::vector<std::string> arguments = {input, output};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const auto run = RunVasquil(arguments);
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.errors, "");

    const Picture expected = CleanedByHost(source, c.threshold, c.spacing);
    // The module's default threshold keeps nearly every pixel of this noise.
    if (c.width > 1 && c.threshold >= 700) {
      // Without this check, a program and a host that both left the pixels untouched would agree
      // below and the case would prove nothing.
      EXPECT_NE(expected.bgra, source.bgra) << "the filter blended nothing";
    }
    const Picture cleaned = ReadOrFail(output);
    EXPECT_EQ(cleaned.width, c.width);
    EXPECT_EQ(cleaned.height, c.height);
    EXPECT_EQ(cleaned.hasAlpha, c.alpha);
    EXPECT_EQ(cleaned.bgra, expected.bgra);
    // FilesIn sorts by name and "in" comes before "out", so this order holds for each case. It
    // also shows that the run left no temporary file behind.
    EXPECT_EQ(FilesIn(folder), (std::vector<std::string>{c.input, c.output}));
  }
}

TEST(ProgramPicture, SideBySideHoldsTheInputThenTheOutput) {
  const std::string folder = FreshFolder("side-by-side");
  const Picture source = NoisyTestPicture(21, 14, true, 5);
  WriteInput(folder + "/in.png", source);
  // The joined picture goes to a .bmp while the output is a .png, so the two files are written in
  // different formats by one run.
  const auto run = RunVasquil({folder + "/in.png", folder + "/out.png", "--side-by-side",
                               folder + "/both.bmp", "--threshold", "900"});
  ASSERT_EQ(run.status, 0) << run.errors;
  const Picture cleaned = ReadOrFail(folder + "/out.png");
  const Picture both = ReadOrFail(folder + "/both.bmp");
  // Two pictures 21 wide, with no gap between them, make 42. These stay fatal because the row
  // arithmetic below would read outside a smaller buffer.
  ASSERT_EQ(both.width, 42);
  ASSERT_EQ(both.height, 14);
  EXPECT_TRUE(both.hasAlpha);
  for (int32_t row = 0; row < 14; ++row) {
    // A joined row is 42 * 4 = 168 bytes: the first 84 are the input's row and the last 84 the
    // output's. Row 2 therefore starts at byte 336, while in either single picture it starts at
    // byte 168.
    const auto line = both.bgra.begin() + row * 42 * 4;
    EXPECT_TRUE(std::equal(line, line + 21 * 4, source.bgra.begin() + row * 21 * 4)) << row;
    EXPECT_TRUE(std::equal(line + 21 * 4, line + 42 * 4, cleaned.bgra.begin() + row * 21 * 4))
        << row;
  }
}

TEST(ProgramPicture, DescribePrintsTheModulesLineAndCall) {
  vhost::FilterInstance instance(vasquil_test::ModuleUnderTest());
  std::string error, call;
  ASSERT_TRUE(instance.CallScriptMethod("Config", {250, 8}, &error)) << error;
  ASSERT_TRUE(instance.ScriptString(&call));
  // The expected text is built from the module itself: the filter's name directly followed by its
  // description, then the script call on a line of its own.
  const std::string expected = std::string(vasquil_test::ModuleUnderTest().filter()->name) +
                               instance.Describe() + "\n" + call + "\n";
  // Both forms must print the same text: --describe with a script call, and a lone input name with
  // options but no output. The test never creates anything.png, yet the run has to succeed.
  for (const auto& arguments :
       {std::vector<std::string>{"--describe", "--script", "Config(250, 8)"},
        std::vector<std::string>{"anything.png", "--threshold", "250", "--spacing", "8"}}) {
    const auto run = RunVasquil(arguments);
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.output, expected);
  }
  vhost::FilterInstance defaults(vasquil_test::ModuleUnderTest());
  // The comma operator makes ScriptString fill call before call is read, replacing the text left
  // from the configured instance.
  EXPECT_EQ(RunVasquil({"--describe"}).output,
            std::string(vasquil_test::ModuleUnderTest().filter()->name) + defaults.Describe() +
                "\n" + (defaults.ScriptString(&call), call) + "\n");
}

// A BMP header that claims 20000 x 20000 pixels, more than a frame holds.
std::string HugeBitmapHeader() {
  // 54 bytes are the 14-byte file header and the 40-byte info header of a BMP. No pixel data
  // follows, so the size has to be refused from the header alone.
  std::string header(54, '\0');
  // Stores the value low byte first, as BMP requires: 20000 is 0x4E20, so put(18, 20000, 4) writes
  // 20 4E 00 00.
  auto put = [&](size_t at, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) header[at + i] = static_cast<char>(value >> (8 * i));
  };
  header[0] = 'B';
  header[1] = 'M';
  put(2, 54, 4);
  put(10, 54, 4);
  put(14, 40, 4);
  put(18, 20000, 4);
  put(22, 20000, 4);
  put(26, 1, 2);
  put(28, 24, 2);
  return header;
}

// All cases share one folder. Each must fail with a single line on the error stream, print nothing
// on the output stream, and leave both the old output and the list of files unchanged.
TEST(ProgramPicture, BadInputGetsOneLineNamingItAndLeavesTheOutputAlone) {
  const std::string folder = FreshFolder("bad-input");
  const std::string good = folder + "/good.png", out = folder + "/out.png";
  WriteInput(good, NoisyTestPicture(8, 8, false, 1));
  const std::string goodBytes = ReadBytes(good);
  // Half the file keeps the PNG signature, so it is recognised as a picture and fails later, in
  // decoding; notes.dat fails at recognition. The two have different messages below.
  WriteBytes(folder + "/truncated.png", goodBytes.substr(0, goodBytes.size() / 2));
  WriteBytes(folder + "/notes.dat", "these are notes, not a picture\n");
  WriteBytes(folder + "/huge.bmp", HugeBitmapHeader());
  // The text is no picture, so even a successful write by mistake would change it and be noticed.
  WriteBytes(out, "the output of an earlier run");
  std::filesystem::create_directory(folder + "/sub");
  std::filesystem::create_directory(folder + "/folder.png");
  const auto before = FilesIn(folder);

  struct Case {
    std::vector<std::string> arguments;
    std::string says;
  };
  // Columns in the script messages count from 1. "Config(500, 4" has 13 characters, so the missing
  // bracket is reported at column 14; in "Config(500; 4)" the semicolon is the 11th character.
  const Case cases[] = {
      {{folder + "/missing.png", out}, "missing.png: no such file"},
      {{folder + "/sub", out}, "sub: is a folder"},
      {{folder + "/notes.dat", out}, "notes.dat: not a picture"},
      {{folder + "/truncated.png", out}, "truncated.png: cannot read the picture"},
      {{folder + "/huge.bmp", out}, "huge.bmp: 20000x20000 is too large for a frame"},
      {{good, out, "--sharpen"}, "unknown option --sharpen"},
      {{good, out, "-x"}, "unknown option -x"},
      {{good, out, "--threshold"}, "--threshold needs a value"},
      {{good, out, "--threshold", "1000"}, "--threshold: expected thousandths from 1 to 999"},
      {{good, out, "--threshold", "0.5"}, "--threshold: expected thousandths"},
      {{good, out, "--spacing", "3"}, "--spacing: expected a power of two"},
      {{good, out, "--jobs", "0"}, "--jobs: expected"},
      {{good, out, "--describe=yes"}, "--describe takes no value"},
      {{good, out, "extra"}, "unexpected argument 'extra'"},
      {{good, out, "--script", "Config(500, 4"}, "--script: expected ',' or ')' at column 14"},
      {{good, out, "--script", "Config(500; 4)"}, "at column 11"},
      {{good, out, "--script", "Config(x, 4)"}, "expected an integer at column 8"},
      {{good, out, "--script", "Config(99999999999, 4)"}, "integer out of range at column 8"},
      {{good, out, "--script", "Config(500, 4) x"}, "unexpected text after the call at column 16"},
      {{good, out, "--script", "(500, 4)"}, "expected a method name"},
      {{good, out, "--script", "Sharpen(1)"}, "--script: the filter has no script method Sharpen"},
      {{good, out, "--script", "Config(1, 2, 3)"}, "--script: Config takes arguments \"0ii\""},
      {{good, out, "--module", folder + "/notes.dat"}, "notes.dat: cannot load module"},
      {{good, out, "--module", folder + "/nowhere.vdf"}, "nowhere.vdf: cannot load module"},
      {{good, out, "--module", VASQUIL_EMPTY_MODULE_FILE}, "the module registered no filter"},
      {{good, folder + "/nowhere/out.png"}, "out.png: no such folder"},
      {{good, folder + "/out.jpg"}, "out.jpg: a picture is written as .png or .bmp"},
      {{good, out, "--side-by-side", folder + "/both.gif"}, "both.gif: a picture is written as"},
      {{good, folder + "/folder.png"}, "folder.png: is a folder"},
  };
  for (const Case& c : cases) {
    const auto run = RunVasquil(c.arguments);
    SCOPED_TRACE(c.says);
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.errors.find(c.says), std::string::npos) << run.errors;
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // test for the prefix.
    EXPECT_EQ(run.errors.rfind("vasquil: ", 0), 0u) << run.errors;
    EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1) << run.errors;
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(ReadBytes(out), "the output of an earlier run");
    EXPECT_EQ(FilesIn(folder), before);
  }
}

// The module is looked for beside the program, wherever the program lies.
TEST(ProgramPicture, FindsTheModuleBesideTheProgram) {
  namespace fs = std::filesystem;
  const std::string alone = FreshFolder("program-alone");
  const std::string withModule = FreshFolder("program-with-module");
  // Both folders get the program, but only one gets the module, so the module is the only
  // difference between the two runs.
  for (const std::string& folder : {alone, withModule}) {
    fs::copy_file(VASQUIL_PROGRAM_FILE, folder + "/" + VASQUIL_PROGRAM_FILE);
  }
  fs::copy_file(VASQUIL_MODULE_FILE, withModule + "/" + VASQUIL_MODULE_FILE);
  // RunVasquil would start the copy in the build folder, so the copied program is run by its own
  // full path.
  auto describe = [](const std::string& folder) {
    return vasquil_test::RunProgram((fs::path(folder) / VASQUIL_PROGRAM_FILE).string(),
                                    {"--describe"});
  };
  const auto found = describe(withModule);
  EXPECT_EQ(found.status, 0) << found.errors;
  EXPECT_NE(found.output.find("Config("), std::string::npos);
  const auto missing = describe(alone);
  EXPECT_NE(missing.status, 0);
  EXPECT_NE(missing.errors.find(std::string(VASQUIL_MODULE_FILE) + ": cannot load module"),
            std::string::npos)
      << missing.errors;
}

}  // namespace
