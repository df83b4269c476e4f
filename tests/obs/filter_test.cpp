// The Vasquil filter inside libobs, as OBS runs it: clips played by OBS's own
// media source, frames handed over by a source of the test's own as a
// webcam's are, and a capturing filter on each side of Vasquil. Every frame
// that comes out must be the tool's frame for the same clip and settings,
// sample for sample: kept pixels are the source's own bytes, blends are the
// tool's, alpha is untouched.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <obs-module.h>

#include "media_clips.h"
#include "obs_session.h"

namespace vasquil_obs_test {
namespace {

ObsSession* session = nullptr;

const std::filesystem::path& Folder() {
  static const std::filesystem::path folder = [] {
    auto path = std::filesystem::temp_directory_path() /
                ("vasquil-obs-test-" + std::to_string(getpid()));
    std::filesystem::create_directories(path);
    return path;
  }();
  return folder;
}

obs_source_t* MakeVasquil(int thousandths, int spacing = 4) {
  obs_data_t* settings = obs_data_create();
  obs_data_set_int(settings, "threshold", thousandths);
  obs_data_set_int(settings, "spacing", spacing);
  obs_source_t* filter = obs_source_create_private("vasquil_filter", "Vasquil", settings);
  obs_data_release(settings);
  return filter;
}

obs_source_t* MakeCapture(const char* name) {
  return obs_source_create_private(ObsSession::kCaptureId, name, nullptr);
}

// What one play gives: the frames before Vasquil and after it, pairwise.
struct Played {
  std::vector<CapturedFrame> before;
  std::vector<CapturedFrame> after;
};

// Plays the clip with [capture, filter, capture] on the media source.
Played PlayThrough(const std::string& clip, obs_source_t* vasquil,
                   void (*during)(void*) = nullptr, void* context = nullptr,
                   size_t atFrames = 0) {
  obs_source_t* before = MakeCapture("before");
  obs_source_t* after = MakeCapture("after");
  ObsSession::Play play;
  play.clip = clip;
  play.filters = {before, vasquil, after};
  play.during = during;
  play.context = context;
  play.atFrames = atFrames;
  std::string error;
  EXPECT_TRUE(session->PlayClip(play, &error)) << error;
  Played played{ObsSession::CaptureOf(before)->Take(), ObsSession::CaptureOf(after)->Take()};
  obs_source_release(before);
  obs_source_release(after);
  return played;
}

std::vector<ClipFrame> ToolFrames(const std::string& clip, int thousandths) {
  const std::string out = clip + "." + std::to_string(thousandths) + ".nut";
  std::string error;
  std::vector<ClipFrame> frames;
  EXPECT_TRUE(RunProgram({VASQUIL_TOOL_FILE, clip, out, "-y", "--threshold",
                          std::to_string(thousandths)},
                         &error))
      << error;
  EXPECT_TRUE(ReadFrames(out, &frames, &error)) << error;
  return frames;
}

std::vector<ClipFrame> ClipFrames(const std::string& clip) {
  std::vector<ClipFrame> frames;
  std::string error;
  EXPECT_TRUE(ReadFrames(clip, &frames, &error)) << error;
  return frames;
}

// The clip frame whose samples the captured frame holds; -1 for none.
int FrameIndex(const CapturedFrame& captured, const std::vector<ClipFrame>& clip) {
  for (size_t i = 0; i < clip.size(); ++i) {
    if (clip[i].planes == captured.planes) return static_cast<int>(i);
  }
  return -1;
}

// The bytes of a frame's alpha: a plane of its own, or the fourth byte of
// each pixel of 32-bit RGB.
std::vector<uint8_t> AlphaOf(const CapturedFrame& frame) {
  if (frame.format == VIDEO_FORMAT_I40A || frame.format == VIDEO_FORMAT_I42A ||
      frame.format == VIDEO_FORMAT_YUVA) {
    return frame.planes[3];
  }
  std::vector<uint8_t> alpha;
  if (frame.format == VIDEO_FORMAT_BGRA || frame.format == VIDEO_FORMAT_RGBA) {
    for (size_t i = 3; i < frame.planes[0].size(); i += 4) alpha.push_back(frame.planes[0][i]);
  }
  return alpha;
}

// OBS's matrix for a colour space and range, as OBS fills a frame's.
void ExpectMatrix(const CapturedFrame& frame, video_colorspace space, bool fullRange) {
  float matrix[16], lowest[3], highest[3];
  ASSERT_TRUE(video_format_get_parameters_for_format(
      space, fullRange ? VIDEO_RANGE_FULL : VIDEO_RANGE_PARTIAL, frame.format, matrix, lowest,
      highest));
  EXPECT_EQ(frame.fullRange, fullRange);
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(frame.matrix[i], matrix[i], 1e-5) << i;
}

struct MediaCase {
  ClipMaking clip;
  video_format arrives;
  video_colorspace space;  // the matrix OBS gives YUV frames
};

// Every layout OBS's media source hands to an async filter, odd sizes, 10
// and 12 bits, alpha; YUV tagged as the tool and OBS both read the tags.
const MediaCase kMediaCases[] = {
    {{"yuv420p", 34, 17, 8, false, "bt709", "tv"}, VIDEO_FORMAT_I420, VIDEO_CS_709},
    {{"yuv420p", 32, 18, 8, false, "smpte170m", "pc"}, VIDEO_FORMAT_I420, VIDEO_CS_601},
    {{"nv12", 34, 17, 8, false, "bt709", "tv"}, VIDEO_FORMAT_NV12, VIDEO_CS_709},
    {{"yuyv422", 34, 17, 8, false, "bt709", "tv"}, VIDEO_FORMAT_YUY2, VIDEO_CS_709},
    {{"uyvy422", 34, 17, 8, false, "bt709", "tv"}, VIDEO_FORMAT_UYVY, VIDEO_CS_709},
    {{"yvyu422", 34, 17, 8, false, "bt709", "tv"}, VIDEO_FORMAT_YVYU, VIDEO_CS_709},
    {{"yuv422p", 34, 17, 8, false, "bt709", "tv"}, VIDEO_FORMAT_I422, VIDEO_CS_709},
    {{"yuv444p", 34, 17, 8, false, "bt709", "tv"}, VIDEO_FORMAT_I444, VIDEO_CS_709},
    {{"yuv420p10le", 34, 17, 8, false, "bt709", "tv"}, VIDEO_FORMAT_I010, VIDEO_CS_709},
    {{"yuv422p10le", 34, 17, 8, false, "bt709", "tv"}, VIDEO_FORMAT_I210, VIDEO_CS_709},
    {{"yuv444p12le", 34, 17, 8, false, "bt709", "tv"}, VIDEO_FORMAT_I412, VIDEO_CS_709},
    {{"yuva420p", 34, 17, 8, true, "bt709", "tv"}, VIDEO_FORMAT_I40A, VIDEO_CS_709},
    {{"yuva422p", 34, 17, 8, true, "bt709", "tv"}, VIDEO_FORMAT_I42A, VIDEO_CS_709},
    {{"yuva444p", 34, 17, 8, true, "bt709", "tv"}, VIDEO_FORMAT_YUVA, VIDEO_CS_709},
    {{"bgra", 34, 17, 8, true, "", ""}, VIDEO_FORMAT_BGRA, VIDEO_CS_DEFAULT},
    {{"rgba", 34, 17, 8, true, "", ""}, VIDEO_FORMAT_RGBA, VIDEO_CS_DEFAULT},
    {{"bgr0", 34, 17, 8, false, "", ""}, VIDEO_FORMAT_BGRX, VIDEO_CS_DEFAULT},
};

std::string ClipName(const ClipMaking& making) {
  return making.pixelFormat + "-" + std::to_string(making.width) + "x" +
         std::to_string(making.height) + (making.matrix.empty() ? "" : "-" + making.matrix) +
         (making.matrix.empty() ? ".nut" : ".mkv");
}

// Each captured pair against the tool's frames of the same clip.
void ExpectToolFrames(const Played& played, const std::vector<ClipFrame>& clip,
                      const std::vector<ClipFrame>& tool, size_t* changed) {
  ASSERT_EQ(played.before.size(), played.after.size());
  for (size_t i = 0; i < played.before.size(); ++i) {
    const CapturedFrame& before = played.before[i];
    const CapturedFrame& after = played.after[i];
    const int index = FrameIndex(before, clip);
    ASSERT_GE(index, 0) << "frame " << i << " is none of the clip's";
    ASSERT_LT(size_t(index), tool.size());
    ASSERT_EQ(after.planes.size(), tool[index].planes.size());
    for (size_t plane = 0; plane < after.planes.size(); ++plane) {
      EXPECT_TRUE(after.planes[plane] == tool[index].planes[plane])
          << "frame " << index << ", plane " << plane << " differs from the tool's";
    }
    EXPECT_EQ(AlphaOf(after), AlphaOf(before)) << "frame " << index << ": alpha changed";
    *changed += after.planes != before.planes ? 1 : 0;
  }
}

TEST(MediaSource, EveryLayoutCleanedAsTheToolCleansIt) {
  for (const MediaCase& media : kMediaCases) {
    const std::string clip = Folder() / ClipName(media.clip);
    SCOPED_TRACE(clip);
    std::string error;
    ASSERT_TRUE(MakeClip(clip, media.clip, &error)) << error;
    obs_source_t* vasquil = MakeVasquil(950);
    const Played played = PlayThrough(clip, vasquil);
    obs_source_release(vasquil);
    // OBS may skip a frame that comes late; most reach the filter.
    ASSERT_GE(played.before.size(), size_t(media.clip.frames / 2));
    EXPECT_EQ(played.before[0].format, media.arrives)
        << get_video_format_name(played.before[0].format);
    EXPECT_EQ(played.before[0].width, uint32_t(media.clip.width));
    if (media.space != VIDEO_CS_DEFAULT) {
      ExpectMatrix(played.before[0], media.space, media.clip.range == "pc");
    }
    size_t changed = 0;
    ExpectToolFrames(played, ClipFrames(clip), ToolFrames(clip, 950), &changed);
    EXPECT_GT(changed, 0u) << "no frame was cleaned";
  }
}

}  // namespace
}  // namespace vasquil_obs_test

namespace vasquil_obs_test {
namespace {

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
    std::filesystem::remove_all(Folder());
  }

 private:
  std::unique_ptr<ObsSession> session_;
};

const testing::Environment* const environment =
    testing::AddGlobalTestEnvironment(new SessionEnvironment);

}  // namespace
}  // namespace vasquil_obs_test
