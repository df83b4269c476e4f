// The faults of a run found in the tool's own workings, each in a row: a
// picture and a video given through a pipe, an output name as long as the
// file system takes, a batch with nothing to clean or none it could clean,
// memory that runs out on a worker, and a header bomb with --keep-going.
// Each ends with the right status and at most one line, leaves nothing but
// what it was asked for, and stays within a bounded memory.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "damaged_streams.h"
#include "program_under_test.h"

namespace {

namespace fs = std::filesystem;
using vasquil_test::Exiv2Value;
using vasquil_test::Ffmpeg;
using vasquil_test::FilesIn;
using vasquil_test::FreshFolder;
using vasquil_test::ProgramRun;
using vasquil_test::ReadBytes;
using vasquil_test::RunProgram;
using vasquil_test::RunVasquil;
using vasquil_test::WriteBytes;

// As for the damaged inputs: a run refused or failed stays well below what
// the faults took (11 GB for the bomb).
constexpr long kPeakBytesBound = 2L << 30;

// Writes `bytes` into the FIFO at `path` once a reader opens it; gives up
// after a while when none does, so that a run which never reads it fails
// the test instead of hanging it.
class FifoWriter {
 public:
  FifoWriter(const std::string& path, std::string bytes) : bytes_(std::move(bytes)) {
    fs::remove(path);
    EXPECT_EQ(mkfifo(path.c_str(), 0600), 0);
    thread_ = std::thread([this, path] { Write(path); });
  }
  ~FifoWriter() { thread_.join(); }

 private:
  void Write(const std::string& path) {
    int file = -1;
    for (int tries = 0; file < 0 && tries < 3000; ++tries) {
      file = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (file < 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (file < 0) return;
    fcntl(file, F_SETFL, fcntl(file, F_GETFL) & ~O_NONBLOCK);
    for (size_t done = 0; done < bytes_.size();) {
      const ssize_t wrote = write(file, bytes_.data() + done, bytes_.size() - done);
      if (wrote <= 0) break;  // the reader went away
      done += size_t(wrote);
    }
    close(file);
  }

  std::string bytes_;
  std::thread thread_;
};

TEST(RunFaults, EachEndsRightAndLeavesOnlyWhatItWasAskedFor) {
  const std::string folder = FreshFolder("run-faults");
  auto path = [&](const std::string& name) { return folder + "/" + name; };
  const std::vector<std::string> pattern = {"-f", "lavfi", "-i", "testsrc2=size=64x48:rate=25"};
  auto made = [&](const std::string& name, std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), pattern.begin(), pattern.end());
    arguments.insert(arguments.begin(), "ffmpeg");
    arguments.push_back(path(name));
    Ffmpeg(arguments);
  };
  // A photo with a camera's tag, a short video, a picture of 8000 x 8000
  // that takes a byte for eight pixels until a worker needs four bytes for
  // each, and an H.264 stream whose parameters declare 6144 x 6144.
  made("photo.jpg", {"-frames:v", "1"});
  Ffmpeg({"exiftool", "-q", "-overwrite_original", "-Model=Pocket X", path("photo.jpg")});
  made("clip.mkv", {"-frames:v", "10", "-c:v", "ffv1"});
  Ffmpeg({"ffmpeg", "-f", "lavfi", "-i", "cellauto=s=8000x8000:rule=110", "-frames:v", "1",
          "-pix_fmt", "monob", path("wide.pbm")});
  made("made.h264", {"-frames:v", "10", "-c:v", "libx264", "-profile:v", "baseline", "-bsf:v",
                     "h264_mp4toannexb"});
  WriteBytes(path("bomb.h264"), vasquil_test::H264WithSide(ReadBytes(path("made.h264")), 6144));
  Ffmpeg({"ffmpeg", "-i", path("bomb.h264"), "-c", "copy", path("bomb.mkv")});
  fs::create_directory(path("empty"));
  fs::create_directory(path("notes"));
  WriteBytes(path("notes/read me.txt"), "no picture");
  const std::string longName(251, 'n');

  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    int status;
    std::string errors;                     // the whole of what the run says
    std::vector<std::string> made;          // the files the run leaves, by name
    std::function<void()> check = nullptr;  // of what it made
    const std::string* piped = nullptr;     // written into the INPUT, a FIFO
    bool underMemoryLimit = false;
  };
  const std::string photo = ReadBytes(path("photo.jpg"));
  const std::string clip = ReadBytes(path("clip.mkv"));
  std::vector<Case> cases = {
      {"a picture through a pipe",
       {path("pipe.jpg"), path("out.jpg")},
       0,
       "",
       {"out.jpg"},
       [&] { EXPECT_EQ(Exiv2Value(path("out.jpg"), "Exif.Image.Model"), "Pocket X"); },
       &photo},
      {"a video through a pipe",
       {path("pipe.mkv"), path("out.mkv")},
       0,
       "",
       {"out.mkv"},
       [&] { EXPECT_EQ(vasquil_test::DecodedFrames(path("out.mkv"), 64, 48).size(), 10u); },
       &clip},
      {"an output name of 255 bytes",
       {path("photo.jpg"), path(longName + ".png")},
       0,
       "",
       {longName + ".png"}},
      {"a batch of an empty folder",
       {path("empty") + "/", path("out-folder.mkv")},
       1,
       "vasquil: no INPUT file in " + path("empty") + "/\n",
       {}},
      {"a batch whose every file fails",
       {path("notes"), path("notes-out") + "/"},
       1,
       "vasquil: " + path("notes/read me.txt") + ": not a picture or video\n",
       {}},
      {"a worker out of memory",
       {path("wide.pbm"), path("wide.png")},
       1,
       "vasquil: out of memory\n",
       {},
       nullptr,
       nullptr,
       true},
      {"a header bomb with --keep-going",
       {"--keep-going", path("bomb.mkv"), path("bomb-out.mkv")},
       1,
       "vasquil: " + path("bomb.mkv") + ": ",
       {}},
  };
  const auto before = FilesIn(folder);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
#ifdef VASQUIL_UNDER_SANITIZER
    if (c.underMemoryLimit) continue;  // the sanitizers reserve terabytes of addresses
#endif
    std::unique_ptr<FifoWriter> writer;
    if (c.piped != nullptr) writer = std::make_unique<FifoWriter>(c.arguments[0], *c.piped);
    ProgramRun run;
    if (c.underMemoryLimit) {
      // Room for the program and the picture as read, not for a worker's
      // frames of it (256 MiB each).
      std::vector<std::string> limited = {"--as=" + std::to_string(450L << 20),
                                          VASQUIL_PROGRAM_PATH};
      limited.insert(limited.end(), c.arguments.begin(), c.arguments.end());
      run = RunProgram("prlimit", limited);
    } else {
      run = RunVasquil(c.arguments);
    }
    writer.reset();
    EXPECT_EQ(run.status, c.status) << run.errors;
    if (c.status == 0) {
      EXPECT_EQ(run.errors, c.errors);
    } else {
      EXPECT_EQ(run.errors.rfind(c.errors, 0), 0u) << run.errors;
      EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1) << run.errors;
    }
    EXPECT_LT(run.peakResidentBytes, kPeakBytesBound);
    // Nothing but the outputs asked for: no temporary file, no folder.
    std::vector<std::string> expected = before;
    for (const std::string& name : c.made) expected.push_back(name);
    if (c.piped != nullptr) expected.push_back(fs::path(c.arguments[0]).filename().string());
    std::sort(expected.begin(), expected.end());
    std::vector<std::string> found = FilesIn(folder);
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, expected);
    if (c.check) c.check();
    for (const std::string& name : c.made) fs::remove(path(name));
    if (c.piped != nullptr) fs::remove(c.arguments[0]);
  }
}

}  // namespace
