#include "app/clean_one.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "app/benchmark_switches.h"
#include "app/blend_feedback.h"
#include "app/job_count.h"
#include "app/output_checks.h"
#include "app/tool_lines.h"
#include "common/library_log.h"
#include "common/printable_text.h"
#include "frames/kept_pixels.h"
#include "frames/pixel_conversion.h"
#include "settings/threshold_conversion.h"

namespace vasquil_cli {
namespace {

// What a run that succeeded says: what the output left out, and on a
// terminal outside a batch the share of pixels blended, with `hint` where
// that is little.
void SayDone(const CommandLine& commandLine, const MediaInput& input, const RunResult& result,
             bool inBatch, const std::string& hint) {
  for (const std::string& notice : result.notices) Say(notice);
  if (vasquil_frames::IsDeeperThanEightBits(input.decoder()->pix_fmt)) {
    Say(Printable(commandLine.input) +
        ": more than 8 bits per channel; the blended pixels are made at 8 bits");
  }
  if (!result.alphaDropped.empty()) Say(result.alphaDropped);
  if (commandLine.keepGoing) {
    const std::string lost = input.LossReport();
    if (!lost.empty()) Say(lost);
  }
  const BlendedCount count{result.blended, result.pixels};
  if (!inBatch && isatty(STDERR_FILENO) && result.pixels > 0) {
    std::string line = Printable(commandLine.output) + ": " + BlendedShareText(count);
    if (BlendedLittle(count) && !hint.empty()) line += "; " + hint;
    std::fprintf(stderr, "%s\n", line.c_str());
  }
}

}  // namespace

std::string LittleBlendedHint(const vhost::FilterInstance& instance) {
  return ThresholdHint(vasquil::ThousandthsFromThreshold(instance.settings().threshold));
}

RunRequest RunRequestOf(const CommandLine& commandLine) {
  RunRequest request;
  request.output = commandLine.output;
  request.sideBySide = commandLine.sideBySide;
  request.encoder = {commandLine.videoCodec, commandLine.quality, commandLine.lossless,
                     commandLine.encoderOptions};
  request.span = {commandLine.startMicroseconds, commandLine.durationMicroseconds,
                  commandLine.frames, commandLine.part};
  request.streams = {commandLine.noSound, commandLine.noSubtitles, commandLine.noData,
                     commandLine.maps};
  request.workersAsNeeded = commandLine.jobs == 0;
  return request;
}

ReadingOptions ReadingOptionsOf(const CommandLine& commandLine, uint64_t memory) {
  ReadingOptions options;
  options.keepGoing = commandLine.keepGoing;
  options.maxPixels =
      static_cast<int64_t>(memory / BytesPerJob(1, 1, !commandLine.sideBySide.empty()));
  options.frameBytes = static_cast<int64_t>(memory);
  return options;
}

std::vector<FrameCleaner> MakeCleaners(
    unsigned jobs, bool sideBySide, const MediaInput& input, uint64_t memory,
    vhost::LoadedModule& module, std::vector<std::unique_ptr<vhost::FilterInstance>>& instances) {
  const AVCodecContext* decoder = input.decoder();
  const uint64_t bytesPerJob = BytesPerJob(decoder->width, decoder->height, sideBySide);
  if (jobs == 0) jobs = UsableProcessors();
  // No more jobs, asked for or not, than that memory holds of this frame
  // size, and at least one.
  jobs = static_cast<unsigned>(std::clamp<uint64_t>(memory / bytesPerJob, 1, jobs));
  if (input.isPicture()) jobs = 1;
  const int64_t frameCount = input.videoStream()->nb_frames;
  if (frameCount > 0 && frameCount < jobs) jobs = static_cast<unsigned>(frameCount);
  while (instances.size() < jobs) {
    instances.push_back(std::make_unique<vhost::FilterInstance>(module));
    instances.back()->setSettings(instances.front()->settings());
  }
  const bool skipFilter = Benchmarks().skipFilter;
  std::vector<FrameCleaner> cleaners;
  for (const auto& instance : instances) {
    cleaners.emplace_back(skipFilter ? nullptr : instance.get());
  }
  return cleaners;
}

int CleanOne(const CommandLine& commandLine, vhost::LoadedModule& module,
             std::unique_ptr<vhost::FilterInstance> configured, BlendedCount* batchCount) {
  const bool inBatch = batchCount != nullptr;
  const std::string hint = LittleBlendedHint(*configured);
  std::vector<std::unique_ptr<vhost::FilterInstance>> instances;
  instances.push_back(std::move(configured));
  // A batch's output names come from its inputs: an input that is no
  // picture or video is named as such, not the name made from it.
  if (!inBatch) {
    if (auto failure = CheckOutputNames(commandLine)) return Fail(*failure);
    if (auto failure = CheckOverwrite(commandLine)) return Fail(*failure);
  }
  CaptureLibraryLog();
  // The jobs' frames in flight, and the decoder's, are bounded by a quarter
  // of the memory the process may use.
  const uint64_t memory = UsableMemory() / 4;
  auto input = MediaInput::Open(commandLine.input, ReadingOptionsOf(commandLine, memory));
  if (!input) return Fail(input.failure());
  if (inBatch) {
    if (auto failure = CheckOutputNames(commandLine)) return Fail(*failure);
  }
  std::vector<FrameCleaner> cleaners = MakeCleaners(
      commandLine.jobs, !commandLine.sideBySide.empty(), **input, memory, module, instances);
  vasquil_frames::ConvertEveryPixel(Benchmarks().convertAll);
  RunResult result;
  const std::optional<Failure> failure =
      CleanFile(RunRequestOf(commandLine), **input, cleaners, &result);
  // For the benchmarks, which hold the memory a run took against its
  // frames in flight.
  if (Benchmarks().showWorkers) Say(std::to_string(result.workersUsed) + " workers cleaned");
  if (failure) return Fail(*failure);
  SayDone(commandLine, **input, result, inBatch, hint);
  if (batchCount != nullptr) *batchCount = {result.blended, result.pixels};
  return 0;
}

}  // namespace vasquil_cli
