/*
 * Connects OBS's callbacks to one FilterData per filter instance. Settings arrive through Update,
 * are brought into range and packed into the atomic word, which FilterVideo reads once per frame.
 * A frame then takes one of two ways: AYUV is unpacked to planes, cleaned and packed back, while
 * other formats are wrapped and cleaned directly in OBS's memory. Whatever the outcome, the same
 * frame is returned, and LogOnce reports a change of format or outcome.
 */
#include "vasquil_filter.h"

#include <obs-module.h>

#include <atomic>
#include <new>

extern "C" {
#include <libavutil/pixdesc.h>
}

#include "filter_properties.h"
#include "frame_wrapping.h"
#include "frames/av_frame.h"
#include "frames/frame_layout.h"
#include "live_cleaner.h"
#include "packed_yuva.h"

namespace vasquil_obs {
namespace {

// One filter on one source. OBS changes the settings on its UI thread and
// runs the frames on its graphics thread: the settings cross in one atomic
// word, so a change applies from the next frame whole.
struct FilterData {
  explicit FilterData(obs_source_t* parent) : source(parent) {}

  // The filter's own source object; the source it is applied to is asked of OBS when a log line
  // needs its name.
  obs_source_t* source;
  std::atomic<uint64_t> values{0};
  // Allocated once and pointed at each new frame's planes. The allocation can fail, which Create
  // checks.
  vasquil_frames::Frame wrapper{av_frame_alloc()};
  LiveCleaner cleaner;
  PackedYuva ayuv;
  // What was last said in OBS's log, so that a stream of frames it concerns
  // says it once.
  video_format loggedFormat = VIDEO_FORMAT_NONE;
  LiveCleaner::Outcome loggedOutcome = LiveCleaner::Outcome::kCleaned;
};

uint64_t Pack(const FilterValues& values) {
  // The threshold takes the upper half and the spacing the lower: 300 and 8 give 300 * 2^32 + 8.
  // The cast to 32 bits unsigned comes first, so that a negative spacing could not spread its sign
  // bits over the threshold.
  return uint64_t(uint32_t(values.thousandths)) << 32 | uint32_t(values.spacing);
}

FilterValues Unpack(uint64_t packed) {
  return {int32_t(packed >> 32), int32_t(packed & 0xFFFFFFFFu)};
}

const char* Name(void*) {
  return obs_module_text("Vasquil");
}

void Update(void* data, obs_data_t* settings) {
  // One store replaces both values, so a frame cannot see a new threshold beside an old spacing.
  static_cast<FilterData*>(data)->values.store(Pack(ReadValues(settings)));
}

void* Create(obs_data_t* settings, obs_source_t* source) {
  auto* filter = new (std::nothrow) FilterData(source);
  if (filter == nullptr) return nullptr;
  if (!filter->wrapper) {
    delete filter;
    return nullptr;
  }
  // Must run before the instance is handed over: the initial word 0 unpacks to spacing 0, with
  // which the cleaner blends nothing.
  Update(filter, settings);
  return filter;
}

void Destroy(void* data) {
  delete static_cast<FilterData*>(data);
}

void Defaults(obs_data_t* settings) {
  SetDefaults(settings);
}

obs_properties_t* Properties(void*) {
  return MakeProperties();
}

void LogOnce(FilterData& filter, const obs_source_frame& frame, LiveCleaner::Outcome outcome) {
  // Whether a frame blended anything is no news.
  if (outcome == LiveCleaner::Outcome::kNothingBlended) outcome = LiveCleaner::Outcome::kCleaned;
  // The size is not compared, so a frame of another size in the same format and with the same
  // outcome logs nothing new.
  if (frame.format == filter.loggedFormat && outcome == filter.loggedOutcome) return;
  filter.loggedFormat = frame.format;
  filter.loggedOutcome = outcome;
  const char* source = obs_source_get_name(obs_filter_get_parent(filter.source));
  const char* format = get_video_format_name(frame.format);
  switch (outcome) {
    case LiveCleaner::Outcome::kCannotConvert:
      blog(LOG_WARNING, "[Vasquil] %s: frames in %s pass through unchanged: no conversion for it",
           source, format);
      break;
    case LiveCleaner::Outcome::kTooLarge:
      blog(LOG_WARNING, "[Vasquil] %s: frames of %ux%u pass through unchanged: too large", source,
           frame.width, frame.height);
      break;
    case LiveCleaner::Outcome::kNoMemory:
      blog(LOG_WARNING, "[Vasquil] %s: no memory for frames of %ux%u; they pass through", source,
           frame.width, frame.height);
      break;
    case LiveCleaner::Outcome::kCleaned:
    case LiveCleaner::Outcome::kNothingBlended:
      blog(LOG_INFO, "[Vasquil] %s: cleaning frames in %s, %ux%u", source, format, frame.width,
           frame.height);
      break;
  }
}

obs_source_frame* FilterVideo(void* data, obs_source_frame* frame) {
  auto& filter = *static_cast<FilterData*>(data);
  if (frame == nullptr) return frame;
  const FilterValues values = Unpack(filter.values.load());
  // This stands when WrapFrame refuses the frame, so a format without a mapping is logged as one
  // that cannot be converted.
  LiveCleaner::Outcome outcome = LiveCleaner::Outcome::kCannotConvert;
  if (frame->format == VIDEO_FORMAT_AYUV &&
      !vasquil_frames::FitsInFrame(frame->width, frame->height)) {
    // Before its planar copy is reserved.
    outcome = LiveCleaner::Outcome::kTooLarge;
  } else if (frame->format == VIDEO_FORMAT_AYUV) {
    AVFrame* planar = filter.ayuv.Unpack(*frame);
    outcome = planar == nullptr ? LiveCleaner::Outcome::kNoMemory
                                : filter.cleaner.Clean(planar, values.thousandths, values.spacing);
    // The cleaner worked on the planar copy, so the blends reach OBS's frame only through this
    // step. For other outcomes the frame is left as it came.
    if (outcome == LiveCleaner::Outcome::kCleaned) filter.ayuv.Pack(frame);
  } else if (WrapFrame(*frame, filter.wrapper.get())) {
    // The wrapper points at OBS's own planes, so the cleaned samples are already in the frame and
    // need no copy back.
    outcome = filter.cleaner.Clean(filter.wrapper.get(), values.thousandths, values.spacing);
  }
  LogOnce(filter, *frame, outcome);
  return frame;
}

obs_source_info MakeDescription() {
  obs_source_info info = {};
  info.id = kFilterId;
  info.type = OBS_SOURCE_TYPE_FILTER;
  // The async flag has OBS pass frames to filter_video in main memory, where the cleaner can reach
  // the samples, and not as textures.
  info.output_flags = OBS_SOURCE_VIDEO | OBS_SOURCE_ASYNC;
  info.get_name = Name;
  info.create = Create;
  info.destroy = Destroy;
  info.update = Update;
  info.get_defaults = Defaults;
  info.get_properties = Properties;
  info.filter_video = FilterVideo;
  return info;
}

}  // namespace

const obs_source_info& FilterDescription() {
  // Built at the first call and kept until the program or module ends, so the returned reference
  // stays valid for the caller.
  static const obs_source_info info = MakeDescription();
  return info;
}

}  // namespace vasquil_obs
