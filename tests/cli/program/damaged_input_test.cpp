// The program on damaged and hostile inputs, made here by cutting and
// changing bytes of files that ffmpeg writes: each is refused with its exact
// status and one line that names it, leaves nothing beside the earlier
// output, and stays within a bounded memory however large a picture its
// header declares.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include "child_process.h"
#include "damaged_streams.h"
#include "program_under_test.h"

namespace {

namespace fs = std::filesystem;
using vasquil_test::Ffmpeg;
using vasquil_test::FilesIn;
using vasquil_test::FreshFolder;
using vasquil_test::H264WithSide;
using vasquil_test::ReadBytes;
using vasquil_test::RunProgram;
using vasquil_test::RunVasquil;
using vasquil_test::WriteBytes;

// Headers that declare up to 16000 x 16000 pixels led to 3 to 4.5 GB; a
// refused input stays below half of that.
constexpr long kPeakBytesBound = 2L << 30;

void PutBigEndian32(std::string* bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) (*bytes)[at + i] = static_cast<char>(value >> (24 - 8 * i));
}
void PutLittleEndian16(std::string* bytes, size_t at, uint32_t value) {
  (*bytes)[at] = static_cast<char>(value);
  (*bytes)[at + 1] = static_cast<char>(value >> 8);
}
uint32_t LittleEndian(const std::string& bytes, size_t at, int count) {
  uint32_t value = 0;
  for (int i = count - 1; i >= 0; --i) value = value << 8 | static_cast<uint8_t>(bytes[at + i]);
  return value;
}
void PutLittleEndian32(std::string* bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) (*bytes)[at + i] = static_cast<char>(value >> (8 * i));
}

// Writes `count` bits of `value` at bit `at` (the first bit is the top bit
// of the first byte), as the VP9 frame header lays out its fields.
void PutBits(std::string* bytes, size_t at, int count, uint32_t value) {
  for (int i = 0; i < count; ++i) {
    const size_t bit = at + i;
    const auto mask = static_cast<char>(0x80 >> (bit % 8));
    if ((value >> (count - 1 - i)) & 1) {
      (*bytes)[bit / 8] |= mask;
    } else {
      (*bytes)[bit / 8] &= static_cast<char>(~mask);
    }
  }
}

size_t Find(const std::string& bytes, const std::string& what, size_t from = 0) {
  const size_t at = bytes.find(what, from);
  EXPECT_NE(at, std::string::npos) << "no " << what;
  return at == std::string::npos ? 0 : at;
}

// A little-endian TIFF's StripByteCounts with its last strip halved.
std::string ShortLastStrip(std::string tiff) {
  const uint32_t directory = LittleEndian(tiff, 4, 4);
  const uint32_t entries = LittleEndian(tiff, directory, 2);
  for (uint32_t i = 0; i < entries; ++i) {
    const size_t entry = directory + 2 + 12 * i;
    if (LittleEndian(tiff, entry, 2) != 279) continue;
    const uint32_t count = LittleEndian(tiff, entry + 4, 4);
    const size_t last = count == 1 ? entry + 8 : LittleEndian(tiff, entry + 8, 4) + 4 * (count - 1);
    PutLittleEndian32(&tiff, last, LittleEndian(tiff, last, 4) / 2);
    return tiff;
  }
  ADD_FAILURE() << "no strip byte counts";
  return tiff;
}

// The offset of the n-th (from 0) frame chunk in an AVI's movie list.
size_t AviChunk(const std::string& avi, int n) {
  size_t at = Find(avi, "movi") + 4;
  for (int i = 0; i < n; ++i) at += 8 + ((LittleEndian(avi, at + 4, 4) + 1) & ~1u);
  EXPECT_EQ(avi.substr(at, 4), "00dc");
  return at;
}

struct Damaged {
  std::string name;  // the input, in the folder
  int status;        // the exit status
  std::string says;  // how its line starts, after "vasquil: FOLDER/"
  std::string output = "out.mkv";
};

class DamagedInput : public testing::Test {
 protected:
  void SetUp() override { folder_ = FreshFolder("damaged-input"); }

  std::string Path(const std::string& name) const { return folder_ + "/" + name; }

  // A file ffmpeg writes from its test pattern, read back as bytes.
  std::string Made(const std::string& name, const std::vector<std::string>& arguments) {
    std::vector<std::string> command = {"ffmpeg"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    command.push_back(Path("made-" + name));
    Ffmpeg(command);
    std::string bytes = ReadBytes(Path("made-" + name));
    fs::remove(Path("made-" + name));
    return bytes;
  }

  void Refuse(const std::vector<Damaged>& cases) {
    WriteBytes(Path("out.mkv"), "an earlier video");
    WriteBytes(Path("out.png"), "an earlier picture");
    const auto before = FilesIn(folder_);
    for (const Damaged& c : cases) {
      SCOPED_TRACE(c.name);
      const auto run = RunVasquil({"-y", Path(c.name), Path(c.output)});
      EXPECT_EQ(run.status, c.status) << run.errors;
      // One line that starts with the input's name.
      EXPECT_EQ(run.errors.rfind("vasquil: " + Path(c.says), 0), 0u) << run.errors;
      EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1) << run.errors;
      EXPECT_EQ(FilesIn(folder_), before);
      EXPECT_GT(run.peakResidentBytes, 0);  // measured at all
      EXPECT_LT(run.peakResidentBytes, kPeakBytesBound);
    }
    EXPECT_EQ(ReadBytes(Path("out.mkv")), "an earlier video");
    EXPECT_EQ(ReadBytes(Path("out.png")), "an earlier picture");
  }

  std::string folder_;
};

const std::vector<std::string> kPattern = {"-f", "lavfi", "-i", "testsrc2=size=64x48:rate=25"};

std::vector<std::string> With(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), kPattern.begin(), kPattern.end());
  return arguments;
}

// Pictures that decode "whole" although their data holds fewer pixels than
// their headers declare, and one whose damage made libavcodec abort.
TEST_F(DamagedInput, PicturesShortOfTheirDeclaredPixels) {
  // A WebP whose alpha plane has one byte changed: decoded on frame threads,
  // libavcodec 5.1 stopped the process on an internal check.
  std::string webp = Made("alpha.webp", {"-f", "lavfi", "-i",
                                         "testsrc2=size=48x40,format=rgba,geq=r='r(X,Y)':"
                                         "g='g(X,Y)':b='b(X,Y)':a='X*5'",
                                         "-frames:v", "1", "-c:v", "libwebp"});
  webp[Find(webp, "ALPH") + 8 + 7] ^= 1;
  WriteBytes(Path("alpha.webp"), webp);

  for (const char* compression : {"raw", "deflate"}) {
    WriteBytes(Path(std::string("strip-") + compression + ".tif"),
               ShortLastStrip(Made("a.tif", With({"-frames:v", "1", "-pix_fmt", "rgb24",
                                                  "-compression_algo", compression}))));
  }
  // The header of a QOI, one pixel and the end mark.
  const std::string qoi = Made("a.qoi", With({"-frames:v", "1"}));
  WriteBytes(Path("one.qoi"), qoi.substr(0, 14) + std::string("\xFE\x10\x20\x30", 4) +
                                  std::string(7, '\0') + "\x01");
  // A PPM whose width, 2^32 + 64, wraps around to the 64 its data holds.
  const std::string ppm = Made("a.ppm", With({"-frames:v", "1"}));
  WriteBytes(Path("wrap.ppm"), "P6\n4294967360 48\n255\n" + ppm.substr(Find(ppm, "255\n") + 4));

  // A run-length Sun raster and a ZIP-coded OpenEXR cut at two thirds.
  for (const char* name : {"cut.ras", "cut.exr"}) {
    const std::string whole =
        Made(name, With({"-frames:v", "1", "-pix_fmt", name[5] == 'r' ? "bgr24" : "gbrpf32le"}));
    WriteBytes(Path(name), whole.substr(0, whole.size() * 2 / 3));
  }
  // A JPEG XL with bytes changed in the middle: libjxl, which decodes it,
  // prints its failures to the error stream by itself.
  std::string jxl = Made("a.jxl", With({"-frames:v", "1", "-c:v", "libjxl"}));
  for (size_t i = jxl.size() / 2; i < jxl.size() / 2 + 20; ++i) jxl[i] ^= 0x55;
  WriteBytes(Path("changed.jxl"), jxl);

  Refuse({
      {"changed.jxl", 1, "changed.jxl: damaged or cut short", "out.png"},
      {"cut.ras", 1, "cut.ras: damaged or cut short (its data holds ", "out.png"},
      {"cut.exr", 1, "cut.exr: damaged or cut short (its data holds 31 of the 48 chunks",
       "out.png"},
      {"alpha.webp", 1, "alpha.webp: damaged or cut short", "out.png"},
      {"strip-raw.tif", 1, "strip-raw.tif: damaged or cut short (its strips hold 45 of the 48 rows",
       "out.png"},
      {"strip-deflate.tif", 1, "strip-deflate.tif: damaged or cut short (its strips hold",
       "out.png"},
      {"one.qoi", 1, "one.qoi: damaged or cut short (its data holds 1 of the 3072 pixels",
       "out.png"},
      {"wrap.ppm", 1, "wrap.ppm: damaged or cut short (its header declares a width of 4294967360",
       "out.png"},
  });
}

// The checks that refuse the files above pass whole files of the same
// formats, large pictures among them.
TEST_F(DamagedInput, WholeFilesOfTheCheckedFormatsPass) {
  const std::vector<std::string> large = {
      "-f", "lavfi", "-i", "testsrc2=size=1200x900:rate=25", "-frames:v", "1"};
  const std::vector<std::string> plain = {"-f",        "lavfi", "-i", "color=c=gray:size=4100x4100",
                                          "-frames:v", "1"};
  struct Whole {
    std::string name;
    std::vector<std::string> arguments;
    std::string output;
    bool deep = false;  // said to be cleaned at 8 bits
  };
  const Whole cases[] = {
      {"a.qoi", With({"-frames:v", "1"}), "out.png"},
      {"large.qoi", large, "out.png"},
      {"a.ppm", With({"-frames:v", "1"}), "out.png"},
      {"a.pam", With({"-frames:v", "1", "-pix_fmt", "rgba"}), "out.png"},
      {"raw.tif", With({"-frames:v", "1", "-pix_fmt", "rgb24", "-compression_algo", "raw"}),
       "out.png"},
      {"deflate.tif", With({"-frames:v", "1", "-pix_fmt", "rgb24", "-compression_algo", "deflate"}),
       "out.png"},
      {"lossy.webp", With({"-frames:v", "1", "-c:v", "libwebp", "-lossless", "0"}), "out.png"},
      {"plain.webp", plain, "out.png"},
      // A screen of 16 million pixels of one colour: a few kilobytes.
      {"plain.gif",
       {"-f", "lavfi", "-i", "color=c=gray:size=4100x4100", "-frames:v", "1", "-pix_fmt", "pal8"},
       "out.png"},
      {"vp8.webm", With({"-frames:v", "10", "-c:v", "libvpx"}), "out.mkv"},
      {"rle.ras", With({"-frames:v", "1", "-pix_fmt", "bgr24"}), "out.png"},
      {"raw.ras", With({"-frames:v", "1", "-pix_fmt", "bgr24", "-rle", "0"}), "out.png"},
      {"zip.exr", With({"-frames:v", "1", "-pix_fmt", "gbrpf32le", "-compression", "zip16"}),
       "out.png", true},
  };
  for (const Whole& c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes(Path(c.name), Made(c.name, c.arguments));
    const auto run = RunVasquil({"-y", Path(c.name), Path(c.output)});
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.errors,
              c.deep ? "vasquil: " + Path(c.name) +
                           ": more than 8 bits per channel; the blended pixels are made at 8 bits\n"
                     : "");
  }
}

// Headers that declare pictures far larger than their data: refused before
// the decoder reserves their frames.
TEST_F(DamagedInput, HeaderBombsAreRefusedWithinBoundedMemory) {
  std::string qoi = Made("a.qoi", With({"-frames:v", "1"}));
  PutBigEndian32(&qoi, 4, 16000);
  PutBigEndian32(&qoi, 8, 16000);
  WriteBytes(Path("bomb.qoi"), qoi);

  std::string webp = Made("a.webp", With({"-frames:v", "1", "-c:v", "libwebp", "-lossless", "0"}));
  const size_t keyFrame = Find(webp, "\x9d\x01\x2a");
  PutLittleEndian16(&webp, keyFrame + 3, 16000);
  PutLittleEndian16(&webp, keyFrame + 5, 16000);
  WriteBytes(Path("bomb.webp"), webp);

  // A GIF whose screen is 11000 x 11000 pixels: the background fills what
  // its 64 x 48 image leaves.
  std::string gif = Made("a.gif", With({"-frames:v", "1", "-pix_fmt", "pal8"}));
  PutLittleEndian16(&gif, 6, 11000);
  PutLittleEndian16(&gif, 8, 11000);
  WriteBytes(Path("bomb.gif"), gif);

  // VP9 frames in IVF, whose file header still says 64x48: the first key
  // frame's size fields (16 bits each, from bit 36 of a profile 0 frame).
  const std::string ivf = Made("a.ivf", With({"-frames:v", "3", "-c:v", "libvpx-vp9"}));
  constexpr size_t kFirstFrame = 32 + 12;
  for (const auto& [name, side] : {std::pair{"huge.ivf", 16384}, {"bomb.ivf", 10000}}) {
    std::string bytes = ivf;
    PutBits(&bytes, kFirstFrame * 8 + 36, 16, side - 1);
    PutBits(&bytes, kFirstFrame * 8 + 52, 16, side - 1);
    WriteBytes(Path(name), bytes);
  }
  // H.264 frames of 64 x 48 pixels behind parameters that declare
  // 6144 x 6144 (within the memory of a machine of 8 GB), in MKV, and
  // 16384 x 16384, too large for libavcodec.
  const std::string h264 = Made("a.h264", With({"-frames:v", "10", "-c:v", "libx264", "-profile:v",
                                                "baseline", "-bsf:v", "h264_mp4toannexb"}));
  WriteBytes(Path("bomb.h264"), H264WithSide(h264, 6144));
  WriteBytes(Path("huge.h264"), H264WithSide(h264, 16384));
  Ffmpeg({"ffmpeg", "-i", Path("bomb.h264"), "-c", "copy", Path("bomb.mkv")});
  EXPECT_EQ(vasquil_test::Ffmpeg({"ffprobe", "-v", "error", "-show_entries", "stream=width,height",
                                  "-of", "csv=p=0", Path("bomb.mkv")}),
            "6144,6144\n");
  fs::remove(Path("bomb.h264"));

  Refuse({
      {"bomb.mkv", 1, "bomb.mkv: damaged or cut short after frame 0"},
      {"huge.h264", 1, "huge.h264: 16384x16384 is too large for a frame"},
      {"bomb.qoi", 1, "bomb.qoi: damaged or cut short (its data holds", "out.png"},
      {"bomb.webp", 1,
       "bomb.webp: damaged or cut short (its " +
           std::to_string(LittleEndian(webp, keyFrame - 7, 4)) +
           " bytes cannot hold the 16000x16000 picture its header declares)",
       "out.png"},
      {"bomb.gif", 1, "bomb.gif: damaged or cut short after frame 0 (its "},
      // Not the encoder's refusal: the input's frame is too large.
      {"huge.ivf", 1, "huge.ivf: 16384x16384 is too large for a frame"},
      {"bomb.ivf", 1, "bomb.ivf: damaged or cut short after frame 0"},
  });
}

// Containers that state their length: fewer frames than stated is damage,
// and the frame named is the last whole one whatever the processors.
TEST_F(DamagedInput, ContainersShortOfTheirStatedFrames) {
  const std::string avi = Made("a.avi", With({"-frames:v", "50", "-c:v", "mpeg4", "-g", "10"}));
  WriteBytes(Path("cut.avi"), avi.substr(0, AviChunk(avi, 20)));

  // An MP4 whose sample table gives the 21st frame a size far past the end.
  std::string mp4 = Made("a.mp4", With({"-frames:v", "50", "-c:v", "libx264"}));
  const size_t sizes = Find(mp4, "stsz") + 16;
  PutBigEndian32(&mp4, sizes + 4 * 20, 0x7FFFFF);
  WriteBytes(Path("table.mp4"), mp4);

  // A NUT cut short: its index, which the demuxer misses, was at the end.
  const std::string nut = Made("a.nut", With({"-frames:v", "50", "-c:v", "ffv1"}));
  WriteBytes(Path("cut.nut"), nut.substr(0, nut.size() * 3 / 5));

  // A Y4M header without its frames.
  const std::string y4m = Made("a.y4m", With({"-frames:v", "1"}));
  WriteBytes(Path("header.y4m"), y4m.substr(0, y4m.find('\n') + 1));

  Refuse({
      {"cut.avi", 1, "cut.avi: damaged or cut short after frame 20 (it states 50 frames)"},
      {"table.mp4", 1, "table.mp4: damaged or cut short after frame 20"},
      {"header.y4m", 1, "header.y4m: holds no frame"},
      {"cut.nut", 1, "cut.nut: damaged or cut short after frame 31\n"},
  });

  // The same frame on one processor, two and all: frame threads return
  // each frame's result in order, and those still held count.
  const unsigned last = std::max(1u, std::thread::hardware_concurrency()) - 1;
  for (const std::string& processors :
       {std::string("0"), "0-" + std::to_string(std::min(last, 1u)), "0-" + std::to_string(last)}) {
    const auto run = RunProgram(
        "taskset", {"-c", processors, VASQUIL_PROGRAM_PATH, Path("table.mp4"), Path("again.mkv")});
    EXPECT_EQ(run.errors,
              "vasquil: " + Path("table.mp4") + ": damaged or cut short after frame 20\n")
        << processors;
  }
}

// --keep-going cleans what decodes and says how much was lost.
TEST_F(DamagedInput, KeepGoingSaysWhatWasLost) {
  const std::string avi = Made("a.avi", With({"-frames:v", "50", "-c:v", "mpeg4"}));
  WriteBytes(Path("cut.avi"), avi.substr(0, AviChunk(avi, 20)));
  const auto run = RunVasquil({Path("cut.avi"), Path("kept.mkv"), "--keep-going"});
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.errors, "vasquil: " + Path("cut.avi") +
                            ": damaged; kept going: 20 frames cleaned, 30 frames of the 50 it "
                            "states missing\n");
  EXPECT_EQ(vasquil_test::DecodedFrames(Path("kept.mkv"), 64, 48).size(), 20u);
}

// A signal removes the temporary files and ends with one line; SIGABRT,
// which a library raises when one of its checks fails, blames the input.
TEST_F(DamagedInput, SignalsRemoveTheTemporaryFilesAndSayWhy) {
  Ffmpeg({"ffmpeg", "-f", "lavfi", "-i", "testsrc2=size=640x360:rate=25", "-t", "60", "-c:v",
          "libx264", "-preset", "ultrafast", Path("in.mkv")});
  const std::pair<int, std::string> cases[] = {
      {SIGABRT,
       Path("in.mkv") + ": damaged (ffmpeg's libraries stopped on a failed internal check)"},
      {SIGINT, "stopped by SIGINT; no output written"},
      {SIGTERM, "stopped by SIGTERM; no output written"},
      {SIGHUP, "stopped by SIGHUP; no output written"},
  };
  for (const auto& [signal, line] : cases) {
    vasquil_cli::ChildProcess::StartFailure failure;
    std::string error;
    auto child = vasquil_cli::ChildProcess::Start(
        {VASQUIL_PROGRAM_PATH, Path("in.mkv"), Path("out.mkv"), "--jobs", "2"}, {}, &failure,
        &error);
    ASSERT_TRUE(child) << error;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (bool started = false; !started && std::chrono::steady_clock::now() < deadline;) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      for (const std::string& name : FilesIn(folder_)) {
        if (name.find(".partial-") != std::string::npos && fs::file_size(Path(name)) > 20000) {
          started = true;
        }
      }
    }
    child->Signal(signal);
    EXPECT_EQ(child->Wait(), 128 + signal);
    EXPECT_EQ(child->errorOutput(), "vasquil: " + line + "\n");
    EXPECT_EQ(FilesIn(folder_), std::vector<std::string>{"in.mkv"});
  }
}

}  // namespace
