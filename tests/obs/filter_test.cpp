#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "media_clips.h"
#include "obs_session.h"

namespace vasquil_obs_test {
namespace {

ObsSession* session = nullptr;

TEST(Probe, Formats) {
  const std::string folder = std::filesystem::temp_directory_path() / "vasquil-obs-probe";
  std::filesystem::create_directories(folder);
  for (const char* format : {"yuv420p", "nv12", "yuyv422", "uyvy422", "yuv422p", "yuv444p",
                             "yuv420p10le", "p010le", "bgra", "bgr0", "bgr24", "yvyu422",
                             "yuva420p", "yuva422p", "yuva444p", "gray", "rgb24", "yuv422p10le",
                             "yuv444p12le", "yuvj420p", "rgba"}) {
    std::string error;
    const std::string clip = folder + "/" + format + ".nut";
    ASSERT_TRUE(MakeClip(clip, format, 33, 17, 6, false, &error)) << error;
    obs_source_t* capture = obs_source_create_private(ObsSession::kCaptureId, "capture", nullptr);
    ObsSession::Play play;
    play.clip = clip;
    play.filters = {capture};
    play.timeoutSeconds = 10;
    const bool played = session->PlayClip(play, &error);
    auto frames = ObsSession::CaptureOf(capture)->Take();
    std::printf("%s: played %d, %zu frames", format, played, frames.size());
    if (!frames.empty()) {
      std::printf(" format %s full %d m0 %f %f %f %f\n", get_video_format_name(frames[0].format),
                  frames[0].fullRange, frames[0].matrix[0], frames[0].matrix[1],
                  frames[0].matrix[2], frames[0].matrix[3]);
    } else {
      std::printf("\n");
    }
    obs_source_release(capture);
  }
}

class SessionEnvironment : public testing::Environment {
 public:
  void SetUp() override {
    std::string error;
    session_ = ObsSession::Start(&error);
    ASSERT_NE(session_, nullptr) << error;
    session = session_.get();
  }
  void TearDown() override {
    if (!session_) return;
    session_->Shutdown();
    EXPECT_EQ(session_->leaksAtShutdown(), 0) << "libobs's count of allocations left at shutdown";
    session = nullptr;
    session_.reset();
  }

 private:
  std::unique_ptr<ObsSession> session_;
};

const testing::Environment* const environment =
    testing::AddGlobalTestEnvironment(new SessionEnvironment);

}  // namespace
}  // namespace vasquil_obs_test
