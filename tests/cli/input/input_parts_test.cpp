// The reading stage on files made here byte by byte: a pipe is read once,
// and a picture's bytes are kept for its metadata, a video's are not.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "input/media_input.h"

namespace {

namespace fs = std::filesystem;

std::string Folder() {
  const fs::path folder =
      fs::path(testing::TempDir()) / ("input-parts-" + std::to_string(getpid()));
  fs::create_directories(folder);
  return folder.string();
}

void Write(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// A grey picture of 4 x 3 and a video of one 4 x 2 frame, written by hand.
const std::string kPicture = "P5\n4 3\n255\n" + std::string(12, '\x80');
const std::string kVideo =
    "YUV4MPEG2 W4 H2 F25:1 Ip A1:1 C420jpeg\nFRAME\n" + std::string(8 + 2 + 2, '\x40');

TEST(MediaInput, APipeIsReadOnceAndAPictureKeptWhole) {
  const std::string folder = Folder();
  struct Case {
    const char* name;
    const std::string& bytes;
    bool picture;
  };
  for (const Case& c : {Case{"in.pgm", kPicture, true}, Case{"in.y4m", kVideo, false}}) {
    SCOPED_TRACE(c.name);
    const std::string file = folder + "/" + c.name;
    const std::string pipe = folder + "/pipe-" + c.name;
    Write(file, c.bytes);
    fs::remove(pipe);
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    std::thread writer([&] { Write(pipe, c.bytes); });
    auto fromPipe = vasquil_cli::MediaInput::Open(pipe, {});
    writer.join();
    ASSERT_TRUE(fromPipe.ok()) << fromPipe.failure().text;
    EXPECT_EQ((*fromPipe)->isPicture(), c.picture);
    const std::vector<uint8_t>* kept = (*fromPipe)->pictureBytes();
    if (c.picture) {
      ASSERT_NE(kept, nullptr);
      EXPECT_EQ(std::string(kept->begin(), kept->end()), c.bytes);
    } else {
      EXPECT_EQ(kept, nullptr);
    }
    // A file that can be read again keeps nothing.
    auto fromFile = vasquil_cli::MediaInput::Open(file, {});
    ASSERT_TRUE(fromFile.ok()) << fromFile.failure().text;
    EXPECT_EQ((*fromFile)->pictureBytes(), nullptr);
    EXPECT_EQ((*fromFile)->decoder()->width, 4);
  }
  fs::remove_all(folder);
}

}  // namespace
