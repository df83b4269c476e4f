// The Vasquil filter inside libobs, as OBS runs it: clips played by OBS's own
// media source, frames handed over by a source of the test's own as a
// webcam's are, and a capturing filter on each side of Vasquil. Every frame
// that comes out must be the tool's frame for the same clip and settings,
// sample for sample: kept pixels are the source's own bytes, blends are the
// tool's, alpha is untouched.
#include <gtest/gtest.h>
#include <obs-module.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "media_clips.h"
#include "obs_session.h"

namespace vasquil_obs_test {
namespace {

// Makes short clips, sends their frames through a capture, the filter and a second capture, and
// compares what comes out with what the command-line tool makes of the same clip. PlayThrough lets
// OBS's media source read the clip, while HandedFrames and PlayHanded push its decoded frames as
// structs; both give a Played, which ExpectToolFrames checks. Because OBS may drop frames, a
// captured frame is matched to its clip frame by content, not by position. Other tests look at log
// lines, settings, property controls and how OBS renders AYUV. They share the session pointer
// below, which SessionEnvironment sets before the first test and clears after the last.
ObsSession* session = nullptr;

// The directory is made once, on the first call, and the process id in its name keeps test
// programs that run at the same time apart. SessionEnvironment deletes it at the end.
const std::filesystem::path& Folder() {
  static const std::filesystem::path folder = [] {
    auto path =
        std::filesystem::temp_directory_path() / ("vasquil-obs-test-" + std::to_string(getpid()));
    std::filesystem::create_directories(path);
    return path;
  }();
  return folder;
}

// The caller owns the returned reference and must release it. A reference left behind would keep
// the filter alive into the shutdown, where the allocation count is checked.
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
Played PlayThrough(const std::string& clip, obs_source_t* vasquil, void (*during)(void*) = nullptr,
                   void* context = nullptr, size_t atFrames = 0) {
  // Both captures are made afresh for each play, so they hold frames of this clip only.
  obs_source_t* before = MakeCapture("before");
  obs_source_t* after = MakeCapture("after");
  ObsSession::Play play;
  play.clip = clip;
  play.filters = {before, vasquil, after};
  // The hook and its frame count go to the session as they are. Only the test that changes the
  // threshold mid-clip gives them; the defaults mean no hook.
  play.during = during;
  play.context = context;
  play.atFrames = atFrames;
  std::string error;
  // An EXPECT and not an ASSERT: gtest's ASSERT macros need a function that returns void, and the
  // captures below must be released even when the play fails.
  EXPECT_TRUE(session->PlayClip(play, &error)) << error;
  // Taken before the releases below, because each capture is reached through its source.
  Played played{ObsSession::CaptureOf(before)->Take(), ObsSession::CaptureOf(after)->Take()};
  obs_source_release(before);
  obs_source_release(after);
  return played;
}

// The threshold is part of the output's name, so one clip can be run at several thresholds side by
// side: change.mkv gives change.mkv.500.nut and change.mkv.990.nut. No spacing is passed, so
// comparing these frames with a filter at another spacing relies on the spacing not altering the
// picture. On failure the list may be empty, and ExpectToolFrames then stops at its index check.
std::vector<ClipFrame> ToolFrames(const std::string& clip, int thousandths) {
  const std::string out = clip + "." + std::to_string(thousandths) + ".nut";
  std::string error;
  std::vector<ClipFrame> frames;
  EXPECT_TRUE(RunProgram(
      {VASQUIL_TOOL_FILE, clip, out, "-y", "--threshold", std::to_string(thousandths)}, &error))
      << error;
  EXPECT_TRUE(ReadFrames(out, &frames, &error)) << error;
  return frames;
}

// Reads the clip itself, uncleaned: the reference by which FrameIndex recognises the frames of the
// first capture.
std::vector<ClipFrame> ClipFrames(const std::string& clip) {
  std::vector<ClipFrame> frames;
  std::string error;
  EXPECT_TRUE(ReadFrames(clip, &frames, &error)) << error;
  return frames;
}

// The clip frame whose samples the captured frame holds; -1 for none.
int FrameIndex(const CapturedFrame& captured, const std::vector<ClipFrame>& clip) {
  // All planes must be equal byte for byte, and the first match wins, so of two identical clip
  // frames the earlier index is given.
  for (size_t i = 0; i < clip.size(); ++i) {
    if (clip[i].planes == captured.planes) return static_cast<int>(i);
  }
  return -1;
}

// The bytes of a frame's alpha: a plane of its own, or the fourth byte of
// each pixel of 32-bit RGB.
std::vector<uint8_t> AlphaOf(const CapturedFrame& frame) {
  // These layouts carry alpha as their fourth plane, which is returned whole.
  if (frame.format == VIDEO_FORMAT_I40A || frame.format == VIDEO_FORMAT_I42A ||
      frame.format == VIDEO_FORMAT_YUVA || frame.format == VIDEO_FORMAT_YA2L) {
    return frame.planes[3];
  }
  // Stays empty for a layout without alpha, so comparing such a frame before and after holds
  // trivially. BGRX is left out although its pixels have a fourth byte; the plane comparison in
  // ExpectToolFrames still covers that byte.
  std::vector<uint8_t> alpha;
  if (frame.format == VIDEO_FORMAT_BGRA || frame.format == VIDEO_FORMAT_RGBA ||
      frame.format == VIDEO_FORMAT_AYUV) {
    // Takes bytes 3, 7, 11 and so on. AYUV belongs here because its alpha also comes last in each
    // pixel, the order in which AyuvOf packs it.
    for (size_t i = 3; i < frame.planes[0].size(); i += 4) alpha.push_back(frame.planes[0][i]);
  }
  return alpha;
}

// OBS's matrix for a colour space and range, as OBS fills a frame's.
void ExpectMatrix(const CapturedFrame& frame, video_colorspace space, bool fullRange) {
  // Filled by the call below. The ASSERT leaves this helper if the call fails, so the arrays are
  // not compared unset; it does not end the calling test.
  float matrix[16], lowest[3], highest[3];
  ASSERT_TRUE(video_format_get_parameters_for_format(
      space, fullRange ? VIDEO_RANGE_FULL : VIDEO_RANGE_PARTIAL, frame.format, matrix, lowest,
      highest));
  EXPECT_EQ(frame.fullRange, fullRange);
  // The coefficients are floats, so they are compared within a small tolerance and not bit for
  // bit.
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(frame.matrix[i], matrix[i], 1e-5) << i;
}

// One clip to make, the layout in which it must reach the first capture, and its colour space.
// VIDEO_CS_DEFAULT marks the RGB rows, for which the matrix check is skipped.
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

// A YUV row gives a name like yuv420p-34x17-bt709.mkv, an RGB row, which has no matrix, one like
// bgra-34x17.nut. Range and frame count are not in the name, so rows that differ only in those
// would write to the same file.
std::string ClipName(const ClipMaking& making) {
  return making.pixelFormat + "-" + std::to_string(making.width) + "x" +
         std::to_string(making.height) + (making.matrix.empty() ? "" : "-" + making.matrix) +
         (making.matrix.empty() ? ".nut" : ".mkv");
}

// Each captured pair against the tool's frames of the same clip.
void ExpectToolFrames(const Played& played, const std::vector<ClipFrame>& clip,
                      const std::vector<ClipFrame>& tool, size_t* changed) {
  // The captures on both sides must have seen the same number of frames, or the pairs below would
  // not belong together. The caller starts the changed count at zero and checks it afterwards:
  // without that, a clip on which nothing is cleaned would pass as well.
  ASSERT_EQ(played.before.size(), played.after.size());
  for (size_t i = 0; i < played.before.size(); ++i) {
    const CapturedFrame& before = played.before[i];
    const CapturedFrame& after = played.after[i];
    // Looked up from the frame before the filter, which is still the clip's own. The frame after
    // it may be blended and match nothing in the clip.
    const int index = FrameIndex(before, clip);
    ASSERT_GE(index, 0) << "frame " << i << " is none of the clip's";
    ASSERT_LT(size_t(index), tool.size());
    ASSERT_EQ(after.planes.size(), tool[index].planes.size());
    for (size_t plane = 0; plane < after.planes.size(); ++plane) {
      // Compared inside EXPECT_TRUE, so a mismatch reports the frame and plane and does not print
      // whole planes of bytes.
      EXPECT_TRUE(after.planes[plane] == tool[index].planes[plane])
          << "frame " << index << ", plane " << plane << " differs from the tool's";
    }
    // Held against the filter's input and not the tool's output, so it shows on its own that the
    // filter left alpha as it came.
    EXPECT_EQ(AlphaOf(after), AlphaOf(before)) << "frame " << index << ": alpha changed";
    *changed += after.planes != before.planes ? 1 : 0;
  }
}

// Each row gets a new clip and a new filter instance, so no state passes from one layout to the
// next.
TEST(MediaSource, EveryLayoutCleanedAsTheToolCleansIt) {
  for (const MediaCase& media : kMediaCases) {
    const std::string clip = Folder() / ClipName(media.clip);
    SCOPED_TRACE(clip);
    std::string error;
    ASSERT_TRUE(MakeClip(clip, media.clip, &error)) << error;
    obs_source_t* vasquil = MakeVasquil(950);
    const Played played = PlayThrough(clip, vasquil);
    // Released before the first ASSERT that follows: a failing ASSERT returns from the test at
    // once and would leave the reference held.
    obs_source_release(vasquil);
    // OBS may skip a frame that comes late; most reach the filter.
    ASSERT_GE(played.before.size(), size_t(media.clip.frames / 2));
    EXPECT_EQ(played.before[0].format, media.arrives)
        << get_video_format_name(played.before[0].format);
    EXPECT_EQ(played.before[0].width, uint32_t(media.clip.width));
    // Only YUV frames are checked against OBS's matrix. The range comes from the clip's tag, where
    // "pc" means full.
    if (media.space != VIDEO_CS_DEFAULT) {
      ExpectMatrix(played.before[0], media.space, media.clip.range == "pc");
    }
    size_t changed = 0;
    ExpectToolFrames(played, ClipFrames(clip), ToolFrames(clip, 950), &changed);
    EXPECT_GT(changed, 0u) << "no frame was cleaned";
  }
}

// Frames handed to OBS by a source of the test's own, as a webcam's driver
// hands them: layouts that no clip gives OBS's media source (BGR3, P010),
// odd widths (the media source crops them to even), frames stored
// bottom-up and marked as flipped.
enum class Handing { kAsIs, kFlipped, kP010FromI010, kAyuvFromYuva };

// Expects rows without padding and a row size above zero. With 17 rows, row 0 takes row 16, and
// the middle row 8 takes itself. Applying it twice gives the plane back.
std::vector<uint8_t> RowsReversed(const std::vector<uint8_t>& plane, size_t rowBytes) {
  std::vector<uint8_t> reversed(plane.size());
  const size_t rows = plane.size() / rowBytes;
  for (size_t row = 0; row < rows; ++row) {
    std::memcpy(reversed.data() + row * rowBytes, plane.data() + (rows - 1 - row) * rowBytes,
                rowBytes);
  }
  return reversed;
}

// I010's planes as P010's: the 10 bits at the top of each 16-bit word, the
// chroma samples interleaved; and back.
std::vector<std::vector<uint8_t>> P010Of(const std::vector<std::vector<uint8_t>>& i010) {
  // Two planes: luma, then the chroma pairs. The input is read as 16-bit words in the machine's
  // own byte order, which fits the little-endian clips on a little-endian machine.
  std::vector<std::vector<uint8_t>> p010(2);
  const auto* luma = reinterpret_cast<const uint16_t*>(i010[0].data());
  for (size_t i = 0; i < i010[0].size() / 2; ++i) {
    // The 10-bit value moves to the top of the word, and the low byte is stored first: 940 becomes
    // 60160, or 0xEB00, stored as 00 EB.
    const uint16_t word = uint16_t(luma[i] << 6);
    p010[0].push_back(uint8_t(word & 0xFF));
    p010[0].push_back(uint8_t(word >> 8));
  }
  const auto* u = reinterpret_cast<const uint16_t*>(i010[1].data());
  const auto* v = reinterpret_cast<const uint16_t*>(i010[2].data());
  for (size_t i = 0; i < i010[1].size() / 2; ++i) {
    // U goes before V in each pair. The loop counts U's samples, so V's plane must be at least as
    // large.
    for (const uint16_t sample : {u[i], v[i]}) {
      const uint16_t word = uint16_t(sample << 6);
      p010[1].push_back(uint8_t(word & 0xFF));
      p010[1].push_back(uint8_t(word >> 8));
    }
  }
  return p010;
}

// YUVA 4:4:4's planes as OBS's AYUV: V, U, Y, A in each pixel's bytes.
std::vector<std::vector<uint8_t>> AyuvOf(const std::vector<std::vector<uint8_t>>& yuva) {
  // All four input planes must have one sample per pixel. Y 235, U 128, V 128, A 255 becomes the
  // bytes 128, 128, 235, 255.
  std::vector<std::vector<uint8_t>> ayuv(1);
  for (size_t i = 0; i < yuva[0].size(); ++i) {
    ayuv[0].insert(ayuv[0].end(), {yuva[2][i], yuva[1][i], yuva[0][i], yuva[3][i]});
  }
  return ayuv;
}

// Rearranges the clip's planes in place, and the returned structs point into them and own nothing.
// The clip must therefore outlive the structs, and its planes must not be replaced while they are
// in use. The caller's clip then also holds the bytes in the layout OBS gets, which is what the
// captures are compared with.
std::vector<obs_source_frame> HandedFrames(std::vector<ClipFrame>& clip, video_format format,
                                           video_colorspace space, bool fullRange,
                                           Handing handing) {
  std::vector<obs_source_frame> frames;
  for (ClipFrame& frame : clip) {
    // The shape is that of the handed layout, not the clip's, so a conversion has to come before
    // anything that uses its row sizes.
    const PlaneShape shape = ShapeOf(format, uint32_t(frame.width), uint32_t(frame.height));
    if (handing == Handing::kP010FromI010) frame.planes = P010Of(frame.planes);
    if (handing == Handing::kAyuvFromYuva) frame.planes = AyuvOf(frame.planes);
    // The rows are stored bottom-up and the flip mark is set below. The two belong together, since
    // the mark tells OBS that the rows are upside down.
    if (handing == Handing::kFlipped) {
      for (int plane = 0; plane < shape.planes; ++plane) {
        frame.planes[size_t(plane)] =
            RowsReversed(frame.planes[size_t(plane)], shape.rowBytes[plane]);
      }
    }
    obs_source_frame handed = {};
    for (int plane = 0; plane < shape.planes; ++plane) {
      // Taken only after the conversions above, which replace the plane vectors and would leave
      // earlier pointers dangling.
      handed.data[plane] = frame.planes[size_t(plane)].data();
      handed.linesize[plane] = uint32_t(shape.rowBytes[plane]);
    }
    handed.width = uint32_t(frame.width);
    handed.height = uint32_t(frame.height);
    handed.format = format;
    handed.full_range = fullRange;
    handed.flip = handing == Handing::kFlipped;
    video_format_get_parameters_for_format(
        space, fullRange ? VIDEO_RANGE_FULL : VIDEO_RANGE_PARTIAL, format, handed.color_matrix,
        handed.color_range_min, handed.color_range_max);
    frames.push_back(handed);
  }
  return frames;
}

// The counterpart of PlayThrough for frames given as structs. The caller keeps the pixel memory
// behind them alive during the play.
Played PlayHanded(const std::vector<obs_source_frame>& frames, obs_source_t* vasquil) {
  obs_source_t* before = MakeCapture("before");
  obs_source_t* after = MakeCapture("after");
  std::string error;
  EXPECT_TRUE(session->PlayFrames(frames, {before, vasquil, after}, &error)) << error;
  Played played{ObsSession::CaptureOf(before)->Take(), ObsSession::CaptureOf(after)->Take()};
  obs_source_release(before);
  obs_source_release(after);
  return played;
}

// Like MediaCase, but the layout named is the one handed to OBS, and the last field says how the
// clip's planes are rearranged to get there.
struct HandedCase {
  ClipMaking clip;
  video_format handed;
  video_colorspace space;
  Handing handing;
};

// The first two rows make the same clip under the same file name and differ only in the flip.
const HandedCase kHandedCases[] = {
    {{"yuv420p", 33, 17, 6, false, "bt709", "tv"}, VIDEO_FORMAT_I420, VIDEO_CS_709, Handing::kAsIs},
    {{"yuv420p", 33, 17, 6, false, "bt709", "tv"},
     VIDEO_FORMAT_I420,
     VIDEO_CS_709,
     Handing::kFlipped},
    {{"yuyv422", 35, 9, 6, false, "smpte170m", "tv"},
     VIDEO_FORMAT_YUY2,
     VIDEO_CS_601,
     Handing::kAsIs},
    {{"bgr24", 33, 17, 6, false, "", ""}, VIDEO_FORMAT_BGR3, VIDEO_CS_DEFAULT, Handing::kAsIs},
    {{"bgra", 31, 15, 6, true, "", ""}, VIDEO_FORMAT_BGRA, VIDEO_CS_DEFAULT, Handing::kFlipped},
    {{"yuv420p10le", 34, 18, 6, false, "bt709", "tv"},
     VIDEO_FORMAT_P010,
     VIDEO_CS_709,
     Handing::kP010FromI010},
    {{"yuva420p", 33, 17, 6, true, "bt709", "pc"}, VIDEO_FORMAT_I40A, VIDEO_CS_709, Handing::kAsIs},
};

TEST(HandedFrames, WebcamLayoutsOddSizesAndFlippedFramesCleanedAsTheToolCleansThem) {
  for (const HandedCase& handed : kHandedCases) {
    const std::string clip = Folder() / ("handed-" + ClipName(handed.clip));
    SCOPED_TRACE(clip + (handed.handing == Handing::kFlipped ? " flipped" : ""));
    std::string error;
    ASSERT_TRUE(MakeClip(clip, handed.clip, &error)) << error;
    // Kept for the whole round: the structs below point into these planes, and after the
    // conversion they are also what FrameIndex matches the captures against.
    std::vector<ClipFrame> given = ClipFrames(clip);
    const std::vector<obs_source_frame> frames =
        HandedFrames(given, handed.handed, handed.space, handed.clip.range == "pc", handed.handing);
    obs_source_t* vasquil = MakeVasquil(950);
    const Played played = PlayHanded(frames, vasquil);
    obs_source_release(vasquil);
    ASSERT_GE(played.before.size(), size_t(handed.clip.frames / 2));
    // The tool's frames, laid out as they were handed to OBS.
    std::vector<ClipFrame> tool = ToolFrames(clip, 950);
    // Called only for its effect on the tool's planes. The returned structs are dropped, so the
    // range passed here plays no part. For a flipped row the filter must thus give the tool's
    // upright result with its rows reversed.
    HandedFrames(tool, handed.handed, handed.space, false, handed.handing);
    size_t changed = 0;
    ExpectToolFrames(played, given, tool, &changed);
    EXPECT_GT(changed, 0u) << "no frame was cleaned";
  }
}

// The filter reads AYUV's bytes as OBS itself does: OBS renders a frame of
// one colour, packed as the filter unpacks it, in that colour.
TEST(HandedFrames, AyuvBytesAreTheOnesOBSRendersFrom) {
  // The expected channels follow from the BT.709 limited equations. For Y 63, U 102, V 240, red is
  // about 1.164 x 47 + 1.793 x 112 = 255, while green and blue come out near 0. With U and V
  // swapped the same values would render blue, so the red and blue rows catch a wrong byte order.
  struct Colour {
    uint8_t y, u, v;
    bool red, green, blue;  // the rendered channels that are high
  };
  // BT.709 limited: white, black, red, blue.
  const Colour colours[] = {{235, 128, 128, true, true, true},
                            {16, 128, 128, false, false, false},
                            {63, 102, 240, true, false, false},
                            {32, 240, 118, false, false, true}};
  for (const Colour& colour : colours) {
    std::vector<std::vector<uint8_t>> yuva(4);
    const size_t pixels = size_t(ObsSession::kCanvasWidth) * ObsSession::kCanvasHeight;
    yuva[0].assign(pixels, colour.y);
    yuva[1].assign(pixels, colour.u);
    yuva[2].assign(pixels, colour.v);
    yuva[3].assign(pixels, 255);
    std::vector<ClipFrame> frame(1);
    frame[0].width = int(ObsSession::kCanvasWidth);
    frame[0].height = int(ObsSession::kCanvasHeight);
    frame[0].planes = yuva;
    // The struct is copied out of the temporary list, but its data pointer leads into the frame
    // above, which lives until the end of this round.
    const obs_source_frame handed =
        HandedFrames(frame, VIDEO_FORMAT_AYUV, VIDEO_CS_709, false, Handing::kAyuvFromYuva)[0];
    uint8_t bgra[4];
    std::string error;
    ASSERT_TRUE(session->RenderedCentre(handed, bgra, &error)) << error;
    SCOPED_TRACE("Y " + std::to_string(colour.y) + " U " + std::to_string(colour.u) + " V " +
                 std::to_string(colour.v));
    // The rendered bytes are in the order blue, green, red, so index 2 is red. The expected values
    // lie near 0 or 255, and the limit of 200 leaves room for rounding.
    EXPECT_EQ(bgra[2] > 200, colour.red) << int(bgra[2]);
    EXPECT_EQ(bgra[1] > 200, colour.green) << int(bgra[1]);
    EXPECT_EQ(bgra[0] > 200, colour.blue) << int(bgra[0]);
  }
}

TEST(HandedFrames, AStreamOfFramesLogsOneLine) {
  ClipMaking making{"yuv420p", 16, 8, 6, false, "bt709", "tv"};
  const std::string clip = Folder() / "log.mkv";
  std::string error;
  ASSERT_TRUE(MakeClip(clip, making, &error)) << error;
  std::vector<ClipFrame> given = ClipFrames(clip);
  const std::vector<obs_source_frame> frames =
      HandedFrames(given, VIDEO_FORMAT_I420, VIDEO_CS_709, false, Handing::kAsIs);
  // The session's log runs on across tests, so the lines of earlier filters are counted first and
  // subtracted below.
  const size_t linesBefore = session->LogLinesWith("[Vasquil]");
  obs_source_t* vasquil = MakeVasquil(999);
  const Played played = PlayHanded(frames, vasquil);
  obs_source_release(vasquil);
  // With fewer frames, one log line would not tell a line per stream from a line per frame.
  ASSERT_GE(played.after.size(), 3u);
  EXPECT_EQ(session->LogLinesWith("[Vasquil]") - linesBefore, 1u);
  // Counted over the whole session, which works because no other test here plays I420 at 16x8.
  EXPECT_EQ(session->LogLinesWith("[Vasquil] frames: cleaning frames in I420, 16x8"), 1u);
}

// Carries the filter through the play's void pointer, since the callback is a plain function
// pointer and its lambda cannot capture anything.
struct SettingsChange {
  obs_source_t* vasquil;
};

TEST(Settings, AChangeMidClipAppliesFromTheNextFrame) {
  ClipMaking making{"yuv420p", 34, 18, 14, false, "bt709", "tv"};
  const std::string clip = Folder() / "change.mkv";
  std::string error;
  ASSERT_TRUE(MakeClip(clip, making, &error)) << error;
  SettingsChange change{MakeVasquil(500)};
  const Played played = PlayThrough(
      clip, change.vasquil,
      [](void* context) {
        obs_data_t* settings = obs_data_create();
        // Only the threshold is given. obs_source_update merges it into the filter's settings, so
        // the spacing stays as it was.
        obs_data_set_int(settings, "threshold", 990);
        obs_source_update(static_cast<SettingsChange*>(context)->vasquil, settings);
        obs_data_release(settings);
      },
      &change, 4);
  // Released only after the play has ended, because the callback uses the filter while the clip
  // runs.
  obs_source_release(change.vasquil);
  const std::vector<ClipFrame> frames = ClipFrames(clip);
  const std::vector<ClipFrame> at500 = ToolFrames(clip, 500);
  const std::vector<ClipFrame> at990 = ToolFrames(clip, 990);
  ASSERT_EQ(played.before.size(), played.after.size());
  ASSERT_GE(played.after.size(), 8u);
  // Each frame is the tool's at one threshold or the other, all of the old
  // before all of the new.
  size_t old = 0, changed = 0;
  for (size_t i = 0; i < played.after.size(); ++i) {
    const int index = FrameIndex(played.before[i], frames);
    ASSERT_GE(index, 0);
    const bool asOld = played.after[i].planes == at500[size_t(index)].planes;
    const bool asNew = played.after[i].planes == at990[size_t(index)].planes;
    // Exactly one of the two must hold. A frame that matches neither threshold fails, and so does
    // one that both clean alike, as it could not show which was in force.
    ASSERT_NE(asOld, asNew) << "frame " << index;
    if (asOld) {
      // Once a frame at the new threshold has been counted, a later one at the old threshold is an
      // error.
      EXPECT_EQ(changed, 0u) << "frame " << index << " went back to the old threshold";
      ++old;
    } else {
      ++changed;
    }
  }
  // Both thresholds must show in several frames, or the order check above would prove nothing. The
  // change is asked for at 4 of the clip's 14 frames, which leaves room on both sides.
  EXPECT_GE(old, 3u);
  EXPECT_GE(changed, 3u);
}

TEST(Settings, SavedInTheSceneCollectionAndBackOnLoad) {
  // Both values differ from the defaults of 500 and 4, so a load that fell back on the defaults
  // would be noticed.
  obs_source_t* vasquil = MakeVasquil(990, 16);
  obs_data_t* saved = obs_save_source(vasquil);
  // The first filter is given up here, so what is loaded below can only come from the saved data.
  obs_source_release(vasquil);
  // Through the scene collection's own text, as OBS writes it.
  const std::string json = obs_data_get_json(saved);
  obs_data_release(saved);
  EXPECT_NE(json.find("\"vasquil_filter\""), std::string::npos) << json;
  obs_data_t* read = obs_data_create_from_json(json.c_str());
  obs_source_t* loaded = obs_load_private_source(read);
  obs_data_release(read);
  ASSERT_NE(loaded, nullptr);
  obs_data_t* settings = obs_source_get_settings(loaded);
  EXPECT_EQ(obs_data_get_int(settings, "threshold"), 990);
  EXPECT_EQ(obs_data_get_int(settings, "spacing"), 16);
  obs_data_release(settings);

  // And the loaded filter cleans at what it loaded.
  ClipMaking making{"nv12", 34, 18, 6, false, "bt709", "tv"};
  const std::string clip = Folder() / "loaded.mkv";
  std::string error;
  ASSERT_TRUE(MakeClip(clip, making, &error)) << error;
  const Played played = PlayThrough(clip, loaded);
  obs_source_release(loaded);
  size_t changed = 0;
  // The filter runs at spacing 16 and the tool at its own default, so this also shows that the
  // spacing does not change the frames.
  ExpectToolFrames(played, ClipFrames(clip), ToolFrames(clip, 990), &changed);
  EXPECT_GT(changed, 0u);
}

TEST(Settings, DefaultsAreTheModulesAndTheControlsTheTablesRanges) {
  obs_data_t* defaults = obs_get_source_defaults("vasquil_filter");
  EXPECT_EQ(obs_data_get_int(defaults, "threshold"), 500);
  EXPECT_EQ(obs_data_get_int(defaults, "spacing"), 4);
  // The preset's default is the entry for the default threshold, so the list and the slider agree
  // when the properties are first opened.
  EXPECT_EQ(obs_data_get_int(defaults, "preset"), 500);
  obs_data_release(defaults);
  EXPECT_STREQ(obs_source_get_display_name("vasquil_filter"), "Vasquil");
  EXPECT_TRUE(obs_get_source_output_flags("vasquil_filter") & OBS_SOURCE_ASYNC);

  obs_properties_t* properties = obs_get_source_properties("vasquil_filter");
  ASSERT_NE(properties, nullptr);
  obs_property_t* threshold = obs_properties_get(properties, "threshold");
  ASSERT_NE(threshold, nullptr);
  EXPECT_EQ(obs_property_int_type(threshold), OBS_NUMBER_SLIDER);
  EXPECT_EQ(obs_property_int_min(threshold), 1);
  EXPECT_EQ(obs_property_int_max(threshold), 999);
  EXPECT_NE(obs_property_long_description(threshold), nullptr);
  obs_property_t* spacing = obs_properties_get(properties, "spacing");
  ASSERT_NE(spacing, nullptr);
  // Entry i is 2 to the power i + 1, from 2 at index 0 to 1073741824 at index 29, the largest
  // power of two an int32_t holds.
  ASSERT_EQ(obs_property_list_item_count(spacing), 30u);
  EXPECT_EQ(obs_property_list_item_int(spacing, 0), 2);
  EXPECT_EQ(obs_property_list_item_int(spacing, 29), 1 << 30);

  obs_property_t* preset = obs_properties_get(properties, "preset");
  ASSERT_NE(preset, nullptr);
  // A preset's value is the threshold it sets. Custom has 0, which lies outside the slider's 1 to
  // 999 and so cannot be mistaken for a threshold.
  const std::vector<std::pair<std::string, long long>> expected = {{"Default (500)", 500},
                                                                   {"Light noise (950)", 950},
                                                                   {"Strong noise (990)", 990},
                                                                   {"Custom", 0}};
  ASSERT_EQ(obs_property_list_item_count(preset), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(obs_property_list_item_name(preset, i), expected[i].first);
    EXPECT_EQ(obs_property_list_item_int(preset, i), expected[i].second);
  }

  // Choosing a preset moves the slider; moving the slider shows the preset
  // of its value, or Custom.
  obs_data_t* settings = obs_data_create();
  obs_data_set_int(settings, "threshold", 500);
  obs_data_set_int(settings, "preset", 990);
  // Writing to the settings alone runs no callback. obs_property_modified does what the properties
  // window does after a change and lets the filter adjust the other control in the same settings.
  obs_property_modified(preset, settings);
  EXPECT_EQ(obs_data_get_int(settings, "threshold"), 990);
  obs_data_set_int(settings, "threshold", 950);
  obs_property_modified(threshold, settings);
  EXPECT_EQ(obs_data_get_int(settings, "preset"), 950);
  obs_data_set_int(settings, "threshold", 777);
  obs_property_modified(threshold, settings);
  EXPECT_EQ(obs_data_get_int(settings, "preset"), 0);
  // Choosing Custom must leave the slider where it is; if its 0 were copied like another preset's
  // value, 777 would be lost.
  obs_data_set_int(settings, "preset", 0);
  obs_property_modified(preset, settings);
  EXPECT_EQ(obs_data_get_int(settings, "threshold"), 777);
  obs_data_release(settings);
  obs_properties_destroy(properties);
}

}  // namespace
}  // namespace vasquil_obs_test

namespace vasquil_obs_test {
namespace {

// Starts OBS once for the whole program. gtest calls SetUp before the first test and TearDown
// after the last; this class owns the session, and the tests borrow it through the global pointer.
class SessionEnvironment : public testing::Environment {
 public:
  void SetUp() override {
    std::string error;
    session_ = ObsSession::Start(&error);
    // A fatal failure here keeps gtest from running the tests, so they need not check the pointer
    // for null.
    ASSERT_NE(session_, nullptr) << error;
    session = session_.get();
  }
  void TearDown() override {
    // TearDown is called even after a failed start, when there is no session to end.
    if (!session_) return;
    // The leak count is read only after the shutdown, when what is still allocated was not freed
    // by anyone. A source that a test forgot to release would show up here.
    session_->Shutdown();
    EXPECT_EQ(session_->leaksAtShutdown(), 0) << "libobs's count of allocations left at shutdown";
    session = nullptr;
    session_.reset();
    // Last, when the session is gone and no longer has a clip open.
    std::filesystem::remove_all(Folder());
  }

 private:
  std::unique_ptr<ObsSession> session_;
};

// Registered while globals are initialised, before the tests run. gtest takes ownership of the
// environment and deletes it, so it must not be freed here; the variable exists only to make the
// call happen.
const testing::Environment* const environment =
    testing::AddGlobalTestEnvironment(new SessionEnvironment);

}  // namespace
}  // namespace vasquil_obs_test
