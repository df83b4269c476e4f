// One input: the bytes of a file, read by the tool as it reads a picture or
// video that a user names, through the demuxer, the decoder and the
// conversion to the module's 32-bit rows. The first byte chooses the name's
// extension (which decides how a file without a signature is read) and
// whether the reader keeps going past damage; the rest is the file.
//
// Whatever the bytes, reading must give frames of a size the filter takes
// and end cleanly or with a reason; never in a fault, undefined behaviour, a
// leak or a hang (the sanitizers and libFuzzer's limits catch those).
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "common/library_log.h"
#include "frames/frame_layout.h"
#include "frames/pixel_conversion.h"
#include "input/media_input.h"

namespace {

// Names for the file: the picture formats that ffmpeg reads and a name
// alone identifies (TGA) or a signature does, the containers the video
// seeds come in, a name ffmpeg would take as a pattern of numbered files,
// and none at all. The seeds' first bytes index this list
// (fuzz/make-picture-seeds.sh); keep its order.
constexpr const char* kNames[] = {
    "in.png", "in.jpg",     "in.bmp", "in.tga", "in.tif", "in.webp", "in.gif", "in.ppm",
    "in.mkv", "in%03d.png", "in",     "in.psd", "in.hdr", "in.pgm",  "in.mp4", "in.dat",
    "in.qoi", "in.avi",     "in.mov", "in.y4m", "in.ivf", "in.pam",  "in.pcx", "in.sgi",
    "in.xwd", "in.dpx",     "in.ras", "in.exr", "in.j2k", "in.pfm",  "in.xbm", "in.jxl"};
constexpr size_t kNameCount = sizeof kNames / sizeof kNames[0];

// Frames beyond this are refused by the reader's own limit or read here
// without being converted: the conversion's code is the same at any size,
// and a run stays fast.
constexpr int64_t kLargestConverted = int64_t{1} << 22;
// The largest frame the fuzzer lets the reader take: the tool's own limit
// follows the machine's memory, which libFuzzer's limit stands for here.
constexpr int64_t kLargestFrame = int64_t{1} << 26;
constexpr int kMostFrames = 8;

void Require(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "picture fuzzer: %s\n", what);
    std::abort();
  }
}

// The file, in memory, under a name with the chosen extension: a folder of
// links, one per name, to one memory file rewritten for each input.
class InputFile {
 public:
  InputFile() {
    descriptor_ = memfd_create("picture", MFD_CLOEXEC);
    Require(descriptor_ >= 0, "no memory file");
    char folder[] = "/tmp/vasquil-picture-fuzzer-XXXXXX";
    Require(mkdtemp(folder) != nullptr, "no folder for the input's names");
    folder_ = folder;
    const std::string target = "/proc/self/fd/" + std::to_string(descriptor_);
    for (const char* name : kNames) {
      Require(symlink(target.c_str(), (folder_ + "/" + name).c_str()) == 0, "no link");
    }
  }
  ~InputFile() {
    for (const char* name : kNames) unlink((folder_ + "/" + name).c_str());
    rmdir(folder_.c_str());
    close(descriptor_);
  }

  std::string Write(const uint8_t* data, size_t size, const char* name) {
    Require(ftruncate(descriptor_, 0) == 0, "cannot empty the memory file");
    for (size_t done = 0; done < size;) {
      const ssize_t wrote = pwrite(descriptor_, data + done, size - done, off_t(done));
      Require(wrote > 0, "cannot fill the memory file");
      done += size_t(wrote);
    }
    return folder_ + "/" + name;
  }

 private:
  int descriptor_ = -1;
  std::string folder_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static InputFile* file = [] {
    vasquil_cli::CaptureLibraryLog();
    return new InputFile;
  }();
  if (size == 0) return 0;
  const uint8_t choice = data[0];
  const std::string path = file->Write(data + 1, size - 1, kNames[(choice & 0x7F) % kNameCount]);
  const bool keepGoing = (choice & 0x80) != 0;

  auto opened = vasquil_cli::MediaInput::Open(path, {keepGoing, kLargestFrame, kLargestFrame * 8});
  if (!opened) {
    Require(!opened.failure().text.empty(), "a refusal without a reason");
    return 0;
  }
  const std::unique_ptr<vasquil_cli::MediaInput> input = opened.take();

  vasquil_frames::Frame frame(av_frame_alloc());
  std::vector<vasquil_cli::Packet> others;
  vasquil_frames::PixelConverter converter;
  std::vector<uint8_t> rows;
  for (int i = 0; i < kMostFrames; ++i) {
    others.clear();
    const auto step = input->Next(frame.get(), &others);
    if (!step) {
      Require(!step.failure().text.empty(), "a failure without a reason");
      break;
    }
    if (*step == vasquil_cli::MediaInput::Step::kEnd) break;
    Require(vasquil_frames::FitsInFrame(frame->width, frame->height), "a frame too large to clean");
    if (int64_t{frame->width} * frame->height <= kLargestConverted) {
      const ptrdiff_t stride = ptrdiff_t{frame->width} * 4;
      rows.assign(size_t(stride) * size_t(frame->height), 0);
      // A format the conversion cannot take is refused, not a fault.
      converter.ToBgra(frame.get(), rows.data(), stride);
    }
    av_frame_unref(frame.get());
  }
  if (keepGoing) input->LossReport();
  return 0;
}
