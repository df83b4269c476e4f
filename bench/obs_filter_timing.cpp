// The OBS filter's whole call at 1920 x 1080, I420 and NV12, threshold 950,
// against the module's own FilterRun on the same picture: OBS's filter
// callback, as OBS's graphics thread calls it, on a frame that holds the
// picture in OBS's layout (every round starts from the picture again, as
// every frame of a source is new), and FilterRun through our host on the
// picture's 32-bit rows as the filter hands them to the engine; and the way
// into those rows alone (the 4:2:0 conversion, which the call includes), and
// the way back alone (the blends the engine just made merged into a copy of
// the picture in place, as the call merges them).
// Rounds in turn, medians; the heap calls of a filter call after the first
// counted.
// Prints a Markdown table.
//
//   vasquil_obs_filter_timing ROUNDS [PHOTO_1920x1080.bgra]
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern "C" {
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include <obs.h>
#include <util/base.h>

#include "engine/engine.h"
#include "filter_instance.h"
#include "frames/frame_layout.h"
#include "frames/frame_memory.h"
#include "frames/pixel_conversion.h"
#include "frames/yuv420_conversion.h"
#include "loaded_module.h"
#include "natural_picture.h"
#include "settings/threshold_conversion.h"
#include "vasquil_filter.h"

// glibc's own allocator under the names it keeps for programs that replace
// it: every heap call of the timing thread is counted while `counting` is on.
extern "C" void* __libc_malloc(size_t size);
extern "C" void* __libc_calloc(size_t count, size_t size);
extern "C" void* __libc_realloc(void* pointer, size_t size);
extern "C" void* __libc_memalign(size_t alignment, size_t size);
extern "C" void __libc_free(void* pointer);

namespace {
thread_local bool counting = false;
thread_local size_t heapCalls = 0;
void Count() {
  if (counting) ++heapCalls;
}
}  // namespace

extern "C" void* malloc(size_t size) {
  Count();
  return __libc_malloc(size);
}
extern "C" void* calloc(size_t count, size_t size) {
  Count();
  return __libc_calloc(count, size);
}
extern "C" void* realloc(void* pointer, size_t size) {
  Count();
  return __libc_realloc(pointer, size);
}
extern "C" void* memalign(size_t alignment, size_t size) {
  Count();
  return __libc_memalign(alignment, size);
}
extern "C" void* aligned_alloc(size_t alignment, size_t size) {
  Count();
  return __libc_memalign(alignment, size);
}
extern "C" int posix_memalign(void** pointer, size_t alignment, size_t size) {
  Count();
  *pointer = __libc_memalign(alignment, size);
  return *pointer != nullptr || size == 0 ? 0 : ENOMEM;
}
extern "C" void free(void* pointer) {
  __libc_free(pointer);
}

// The module's texts come from OBS's locale files when OBS loads the plugin;
// here the filter's callbacks are called without OBS, and only its name would
// ask for one.
extern "C" const char* obs_module_text(const char* key) {
  return key;
}

namespace {

constexpr int kWidth = 1920, kHeight = 1080;
constexpr int32_t kThousandths = 950;
constexpr int32_t kSpacing = 4;
// A quarter of a frame at 60 frames a second.
constexpr double kLiveBudget = 1000.0 / 60 / 4;
constexpr double kBound = 1.5;

template <typename Work>
double Milliseconds(Work&& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct FrameFree {
  void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
using Frame = std::unique_ptr<AVFrame, FrameFree>;

// The picture in `format`, BT.709 limited, as a webcam's driver hands it.
Frame InFormat(const std::vector<uint32_t>& bgra, AVPixelFormat format) {
  Frame frame(av_frame_alloc());
  frame->format = format;
  frame->width = kWidth;
  frame->height = kHeight;
  frame->colorspace = AVCOL_SPC_BT709;
  frame->color_range = AVCOL_RANGE_MPEG;
  if (av_frame_get_buffer(frame.get(), 0) < 0) std::abort();
  SwsContext* scale = sws_getContext(kWidth, kHeight, AV_PIX_FMT_BGRA, kWidth, kHeight, format,
                                     SWS_BICUBIC | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
  sws_setColorspaceDetails(scale, sws_getCoefficients(SWS_CS_ITU709), 1,
                           sws_getCoefficients(SWS_CS_ITU709), 0, 0, 1 << 16, 1 << 16);
  const uint8_t* planes[1] = {reinterpret_cast<const uint8_t*>(bgra.data())};
  const int strides[1] = {kWidth * 4};
  sws_scale(scale, planes, strides, 0, kHeight, frame->data, frame->linesize);
  sws_freeContext(scale);
  return frame;
}

struct Row {
  const char* picture = "";
  const char* format = "";
  video_format obsFormat = VIDEO_FORMAT_NONE;
  Frame original;
  Frame live;    // what the filter cleans in place, the original again each round
  Frame merged;  // what the way back alone writes into, the same
  std::vector<uint32_t> moduleRows;
  std::vector<uint32_t> cleaned;
  std::vector<uint32_t> working;
  std::vector<double> callTimes, runTimes, engineTimes, wayInTimes, wayBackTimes;
  size_t heapCalls = 0;
  double blendedShare = 0;
};

obs_source_frame ObsFrame(AVFrame* frame, video_format format) {
  obs_source_frame obs = {};
  for (int plane = 0; plane < 3 && frame->data[plane] != nullptr; ++plane) {
    obs.data[plane] = frame->data[plane];
    obs.linesize[plane] = uint32_t(frame->linesize[plane]);
  }
  obs.width = kWidth;
  obs.height = kHeight;
  obs.format = format;
  obs.full_range = false;
  video_format_get_parameters_for_format(VIDEO_CS_709, VIDEO_RANGE_PARTIAL, format,
                                         obs.color_matrix, obs.color_range_min,
                                         obs.color_range_max);
  return obs;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
  // The filter's log lines go to the error stream, away from the table.
  base_set_log_handler(
      [](int, const char* format, va_list arguments, void*) {
        std::vfprintf(stderr, format, arguments);
        std::fputc('\n', stderr);
      },
      nullptr);
  std::string error;
  auto module = vhost::LoadedModule::Load(VASQUIL_MODULE_FILE, &error);
  if (!module) {
    std::fprintf(stderr, "vasquil_obs_filter_timing: %s\n", error.c_str());
    return 1;
  }
  vhost::FilterInstance instance(*module);
  instance.setSettings({vasquil::ThresholdFromThousandths(kThousandths), kSpacing});

  std::vector<std::pair<const char*, std::vector<uint32_t>>> pictures;
  pictures.emplace_back("synthetic", vasquil_bench::NaturalPicture(kWidth, kHeight, 10, 7));
  if (argc > 2) {
    auto photo = vasquil_bench::NoisyPhotograph(argv[2], kWidth, kHeight, 20, 9);
    if (photo.empty()) {
      std::fprintf(stderr, "vasquil_obs_filter_timing: %s is not a raw 1920x1080 picture\n",
                   argv[2]);
      return 1;
    }
    pictures.emplace_back("photograph, noise +-20", std::move(photo));
  }

  std::vector<Row> rows;
  for (auto& [name, bgra] : pictures) {
    for (auto [format, label, obsFormat] :
         {std::tuple{AV_PIX_FMT_YUV420P, "I420", VIDEO_FORMAT_I420},
          std::tuple{AV_PIX_FMT_NV12, "NV12", VIDEO_FORMAT_NV12}}) {
      Row row;
      row.picture = name;
      row.format = label;
      row.obsFormat = obsFormat;
      row.original = InFormat(bgra, format);
      row.live = InFormat(bgra, format);
      row.merged = InFormat(bgra, format);
      // The module's rows of the frame, as the filter makes them.
      row.moduleRows.resize(size_t(kWidth) * kHeight);
      row.cleaned.resize(row.moduleRows.size());
      row.working.resize(row.moduleRows.size());
      vasquil_frames::PixelConverter converter;
      std::vector<uint8_t> alpha;
      converter.ToModuleRows(row.original.get(),
                             vasquil_frames::TopFirstRows(row.moduleRows.data(), kWidth, kHeight),
                             vasquil_frames::TopFirstStride(kWidth), &alpha);
      rows.push_back(std::move(row));
    }
  }

  const obs_source_info& filter = vasquil_obs::FilterDescription();
  obs_data_t* settings = obs_data_create();
  obs_data_set_int(settings, "threshold", kThousandths);
  obs_data_set_int(settings, "spacing", kSpacing);
  std::vector<void*> filters;
  for (size_t i = 0; i < rows.size(); ++i) filters.push_back(filter.create(settings, nullptr));
  obs_data_release(settings);

  vasquil_frames::Yuv420Conversion wayIn, wayBack;
  // The way in's rows in frame memory, as the filter's own are: aligned as
  // they are, so that the conversion stores them as it does in the call.
  const size_t rowsBytes = size_t(kWidth) * kHeight * sizeof(uint32_t);
  auto* wayInRows = static_cast<uint32_t*>(vasquil_frames::ReserveFrameMemory(rowsBytes));
  if (wayInRows == nullptr) std::abort();
  for (int round = 0; round <= rounds; ++round) {
    for (size_t i = 0; i < rows.size(); ++i) {
      Row& row = rows[i];
      av_frame_copy(row.live.get(), row.original.get());
      obs_source_frame frame = ObsFrame(row.live.get(), row.obsFormat);
      // Round 0 reserves the filter's memory and warms the caches.
      counting = round > 0;
      heapCalls = 0;
      const double call = Milliseconds([&] { filter.filter_video(filters[i], &frame); });
      counting = false;
      row.heapCalls = std::max(row.heapCalls, heapCalls);
      const double run = Milliseconds(
          [&] { instance.Run(row.moduleRows.data(), row.cleaned.data(), kWidth, kHeight); });
      const double engine = Milliseconds([&] {
        vasquil::CleanFrame({row.moduleRows.data(), row.working.data(), kWidth, kHeight},
                            vasquil::ThresholdFromThousandths(kThousandths), kSpacing);
      });
      av_frame_copy(row.merged.get(), row.original.get());
      const double back = Milliseconds([&] {
        wayBack.WriteBlends(row.merged.get(),
                            vasquil_frames::TopFirstRows(row.working.data(), kWidth, kHeight),
                            vasquil_frames::TopFirstStride(kWidth), 0, kHeight, row.merged.get());
      });
      const double in = Milliseconds([&] {
        wayIn.ToBgra(row.original.get(), vasquil_frames::TopFirstRows(wayInRows, kWidth, kHeight),
                     vasquil_frames::TopFirstStride(kWidth));
      });
      if (round == 0) {
        row.blendedShare =
            double(vasquil_frames::CountBlended(row.cleaned.data(), row.cleaned.size())) /
            double(row.cleaned.size());
        continue;
      }
      row.callTimes.push_back(call);
      row.runTimes.push_back(run);
      row.engineTimes.push_back(engine);
      row.wayInTimes.push_back(in);
      row.wayBackTimes.push_back(back);
    }
  }
  for (void* data : filters) filter.destroy(data);
  vasquil_frames::ReleaseFrameMemory(wayInRows, rowsBytes);

  std::printf(
      "| picture | format | filter call | FilterRun | call / FilterRun | bound %.1f | | "
      "under %.2f ms | engine alone | conversion and merge / engine | heap calls per frame | "
      "pixels blended | way in | way back |\n",
      kBound, kLiveBudget);
  std::printf("|---|---|---|---|---|---|---|---|---|---|---|---|---|---|\n");
  for (const Row& row : rows) {
    const double call = Median(row.callTimes), run = Median(row.runTimes);
    const double engine = Median(row.engineTimes);
    std::printf(
        "| %s | %s | %.2f ms | %.2f ms | %.2f | %.1f | %s | %s | %.2f ms | %.2f | %zu | %.1f%% | "
        "%.2f ms | %.2f ms |\n",
        row.picture, row.format, call, run, call / run, kBound,
        call / run <= kBound ? "met" : "missed", call <= kLiveBudget ? "met" : "missed", engine,
        (call - engine) / engine, row.heapCalls, 100 * row.blendedShare, Median(row.wayInTimes),
        Median(row.wayBackTimes));
  }
  return 0;
}
