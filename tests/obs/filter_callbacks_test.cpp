// The filter's callbacks called as OBS calls them, without OBS around them:
// instances made and ended, settings changed, frames of every size from one
// pixel up and of changing sizes and formats, so that the sanitizers see all
// the plugin reserves and frees (inside OBS, Mesa's and OBS's own libraries
// keep memory to the end, which hides the plugin's own).
#include <gtest/gtest.h>
#include <obs.h>
#include <util/base.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "obs_session.h"
#include "setting_values.h"
#include "vasquil_filter.h"

// OBS looks the filter's texts up in its locale files; without OBS a text is
// its key.
extern "C" const char* obs_module_text(const char* key) {
  return key;
}

namespace {

struct Planes {
  std::vector<std::vector<uint8_t>> bytes;
  obs_source_frame frame = {};
};

// A frame of noise in `format`, BT.709 limited.
Planes NoisyFrame(video_format format, uint32_t width, uint32_t height, uint32_t seed) {
  const vasquil_obs_test::PlaneShape shape = vasquil_obs_test::ShapeOf(format, width, height);
  Planes planes;
  uint32_t state = seed * 2654435761u + 1;
  for (int p = 0; p < shape.planes; ++p) {
    std::vector<uint8_t> bytes(shape.rowBytes[p] * shape.rows[p]);
    for (uint8_t& byte : bytes) {
      state = state * 1664525u + 1013904223u;
      byte = uint8_t(96 + (state >> 27));
    }
    planes.bytes.push_back(std::move(bytes));
    planes.frame.data[p] = planes.bytes[size_t(p)].data();
    planes.frame.linesize[p] = uint32_t(shape.rowBytes[p]);
  }
  planes.frame.width = width;
  planes.frame.height = height;
  planes.frame.format = format;
  video_format_get_parameters_for_format(VIDEO_CS_709, VIDEO_RANGE_PARTIAL, format,
                                         planes.frame.color_matrix, planes.frame.color_range_min,
                                         planes.frame.color_range_max);
  return planes;
}

void* MakeFilter(int64_t thousandths) {
  obs_data_t* settings = obs_data_create();
  obs_data_set_int(settings, "threshold", thousandths);
  obs_data_set_int(settings, "spacing", 4);
  void* filter = vasquil_obs::FilterDescription().create(settings, nullptr);
  obs_data_release(settings);
  return filter;
}

TEST(FilterCallbacks, FramesOfEverySizeAndChangingFormatsOnOneInstance) {
  const obs_source_info& info = vasquil_obs::FilterDescription();
  void* filter = MakeFilter(999);
  ASSERT_NE(filter, nullptr);
  const struct {
    video_format format;
    uint32_t width, height;
  } frames[] = {
      {VIDEO_FORMAT_I420, 1, 1},   {VIDEO_FORMAT_I420, 2, 1},   {VIDEO_FORMAT_I420, 1, 7},
      {VIDEO_FORMAT_I420, 37, 19}, {VIDEO_FORMAT_NV12, 37, 19}, {VIDEO_FORMAT_YUY2, 5, 3},
      {VIDEO_FORMAT_I40A, 8, 8},   {VIDEO_FORMAT_AYUV, 9, 4},   {VIDEO_FORMAT_BGRA, 3, 2},
      {VIDEO_FORMAT_P010, 16, 10}, {VIDEO_FORMAT_I420, 64, 36}, {VIDEO_FORMAT_I420, 1, 1}};
  uint32_t seed = 1;
  for (const auto& shape : frames) {
    SCOPED_TRACE(std::string(get_video_format_name(shape.format)) + " " +
                 std::to_string(shape.width) + "x" + std::to_string(shape.height));
    Planes planes = NoisyFrame(shape.format, shape.width, shape.height, seed++);
    const std::vector<std::vector<uint8_t>> before = planes.bytes;
    EXPECT_EQ(info.filter_video(filter, &planes.frame), &planes.frame);
    // A pixel alone has no neighbours to blend with.
    if (shape.width * shape.height == 1) {
      EXPECT_EQ(planes.bytes, before);
    }
    // The same frame again comes out the same.
    Planes again = NoisyFrame(shape.format, shape.width, shape.height, seed - 1);
    info.filter_video(filter, &again.frame);
    EXPECT_EQ(again.bytes, planes.bytes);
  }
  info.destroy(filter);
}

std::vector<std::string> logged;

TEST(FilterCallbacks, AFrameTheFilterCannotTakePassesThroughWithOneLogLine) {
  base_set_log_handler(
      [](int, const char* format, va_list arguments, void*) {
        char line[1024];
        std::vsnprintf(line, sizeof line, format, arguments);
        logged.emplace_back(line);
      },
      nullptr);
  void* filter = MakeFilter(999);
  // A layout of a later OBS, which this plugin knows nothing of, between
  // frames it cleans: past the last this OBS names, within the values the
  // type holds.
  for (int i = 0; i < 4; ++i) {
    Planes planes = NoisyFrame(VIDEO_FORMAT_BGRA, 16, 8, 3);
    planes.frame.format = static_cast<video_format>(31);
    ASSERT_GT(31, int(VIDEO_FORMAT_YA2L));
    const std::vector<std::vector<uint8_t>> before = planes.bytes;
    vasquil_obs::FilterDescription().filter_video(filter, &planes.frame);
    EXPECT_EQ(planes.bytes, before);
  }
  Planes cleaned = NoisyFrame(VIDEO_FORMAT_BGRA, 16, 8, 3);
  vasquil_obs::FilterDescription().filter_video(filter, &cleaned.frame);
  vasquil_obs::FilterDescription().destroy(filter);
  base_set_log_handler(nullptr, nullptr);
  std::vector<std::string> lines;
  for (const std::string& line : logged) {
    if (line.find("[Vasquil]") != std::string::npos) lines.push_back(line);
  }
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("pass through unchanged"), std::string::npos) << lines[0];
  EXPECT_NE(lines[1].find("cleaning frames in BGRA, 16x8"), std::string::npos) << lines[1];
}

TEST(FilterCallbacks, SettingsOutOfRangeAreBroughtIntoIt) {
  const vasquil::SettingDeclaration& threshold = vasquil::kThreshold;
  const vasquil::SettingDeclaration& spacing = vasquil::kSpacing;
  const struct {
    const vasquil::SettingDeclaration& setting;
    int64_t saved;
    int32_t taken;
  } cases[] = {{threshold, 950, 950},
               {threshold, 0, 1},
               {threshold, -5, 1},
               {threshold, 5000, 999},
               {threshold, INT64_MAX, 999},
               {spacing, 4, 4},
               {spacing, 5, 4},
               {spacing, 1, 2},
               {spacing, -8, 2},
               {spacing, 1023, 512},
               {spacing, INT64_MAX, 1 << 30}};
  for (const auto& c : cases) {
    EXPECT_EQ(vasquil_obs::SettingFromSaved(c.setting, c.saved), c.taken)
        << c.setting.name << " " << c.saved;
  }
  // A filter made from such settings cleans as at the value taken.
  Planes extreme = NoisyFrame(VIDEO_FORMAT_I420, 40, 20, 5);
  Planes highest = NoisyFrame(VIDEO_FORMAT_I420, 40, 20, 5);
  void* fromExtreme = MakeFilter(100000);
  void* fromHighest = MakeFilter(999);
  vasquil_obs::FilterDescription().filter_video(fromExtreme, &extreme.frame);
  vasquil_obs::FilterDescription().filter_video(fromHighest, &highest.frame);
  EXPECT_EQ(extreme.bytes, highest.bytes);
  EXPECT_NE(highest.bytes, NoisyFrame(VIDEO_FORMAT_I420, 40, 20, 5).bytes) << "nothing blended";
  vasquil_obs::FilterDescription().destroy(fromExtreme);
  vasquil_obs::FilterDescription().destroy(fromHighest);
}

}  // namespace
