// vasquil: cleans pictures and videos with the Vasquil filter module, loaded
// and driven through our own host exactly as the video host drives it; the
// files are read and written with ffmpeg's libraries in this process.
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "app/batch_run.h"
#include "app/command_line.h"
#include "app/filter_setup.h"
#include "app/job_count.h"
#include "app/module_location.h"
#include "app/overwrite_check.h"
#include "common/failure.h"
#include "common/library_log.h"
#include "common/printable_text.h"
#include "common/signal_cleanup.h"
#include "frames/pixel_conversion.h"
#include "input/media_input.h"
#include "loaded_module.h"
#include "output/output_names.h"
#include "output/pending_output.h"
#include "run/clean_run.h"

namespace {

using namespace vasquil_cli;

void Say(const std::string& message) {
  std::fprintf(stderr, "vasquil: %s\n", message.c_str());
}

int Fail(const Failure& failure) {
  Say(failure.text);
  return failure.status;
}

// The names must suit each other before any work is done.
std::optional<Failure> CheckOutputNames(const CommandLine& commandLine) {
  if (!commandLine.sideBySide.empty()) {
    const std::string name = Printable(commandLine.sideBySide);
    if (SameFile(commandLine.sideBySide, commandLine.output)) {
      return BadCommandLine(name + ": --side-by-side names the same file as OUTPUT");
    }
    if (SameFile(commandLine.sideBySide, commandLine.input)) {
      return BadCommandLine(name + ": --side-by-side names the INPUT file");
    }
  }
  for (const std::string* name : {&commandLine.output, &commandLine.sideBySide}) {
    if (name->empty()) continue;
    std::optional<Failure> failure = PendingOutput(*name).CheckFolder();
    if (!failure && !IsPictureName(*name)) failure = CheckVideoName(*name);
    if (failure) return BadCommandLine(failure->text);
  }
  return std::nullopt;
}

// The outputs may be written: none is the input unless -y says so, and an
// existing one is replaced only as the overwrite rule or the user allows.
std::optional<Failure> CheckOverwrite(const CommandLine& commandLine) {
  if (auto refusal =
          InputOverwriteRefusal(commandLine.output, commandLine.input, commandLine.overwrite)) {
    return BadCommandLine(*refusal);
  }
  for (const std::string* name : {&commandLine.output, &commandLine.sideBySide}) {
    if (name->empty()) continue;
    if (auto failure = MayWrite(*name, commandLine.overwrite)) return failure;
  }
  return std::nullopt;
}

// A cleaner for each job: as many as the processors and the memory hold
// of frames this size, each with an instance set up like `configured`.
// Every instance is created and configured before the first frame runs:
// creating one has the module refill state that every running frame reads.
std::vector<FrameCleaner> MakeCleaners(
    const CommandLine& commandLine, const MediaInput& input, uint64_t memory,
    vhost::LoadedModule& module, std::vector<std::unique_ptr<vhost::FilterInstance>>& instances) {
  const AVCodecContext* decoder = input.decoder();
  const uint64_t bytesPerJob =
      BytesPerJob(decoder->width, decoder->height, !commandLine.sideBySide.empty());
  unsigned jobs = commandLine.jobs != 0 ? commandLine.jobs : UsableProcessors();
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
  // For measuring the file layer alone: everything but the filter runs.
  const bool skipFilter = std::getenv("VASQUIL_BENCHMARK_SKIP_FILTER") != nullptr;
  std::vector<FrameCleaner> cleaners;
  for (const auto& instance : instances) {
    cleaners.emplace_back(skipFilter ? nullptr : instance.get());
  }
  return cleaners;
}

// What a run that succeeded says: what the output left out, and on a
// terminal outside a batch the share of pixels blended.
void SayDone(const CommandLine& commandLine, const MediaInput& input, const RunResult& result,
             bool inBatch) {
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
  if (!inBatch && isatty(STDERR_FILENO) && result.pixels > 0) {
    std::fprintf(stderr, "%s: %.1f %% of pixels blended\n", Printable(commandLine.output).c_str(),
                 100.0 * static_cast<double>(result.blended) / static_cast<double>(result.pixels));
  }
}

// One INPUT into one OUTPUT, with the module loaded and `configured` set up;
// returns the exit status. In a batch the share of pixels blended is not
// shown: the batch says one line a file.
int CleanOne(const CommandLine& commandLine, vhost::LoadedModule& module,
             std::unique_ptr<vhost::FilterInstance> configured, bool inBatch) {
  std::vector<std::unique_ptr<vhost::FilterInstance>> instances;
  instances.push_back(std::move(configured));
  // A batch's output names come from its inputs: an input that is no
  // picture or video is named as such, not the name made from it.
  if (!inBatch) {
    if (auto failure = CheckOutputNames(commandLine)) return Fail(*failure);
    if (auto failure = CheckOverwrite(commandLine)) return Fail(*failure);
  }
  CaptureLibraryLog();
  // No frame larger than one job can clean in the memory that the jobs are
  // bounded by.
  const uint64_t memory = UsableMemory() / 4;
  const auto maxPixels =
      static_cast<int64_t>(memory / BytesPerJob(1, 1, !commandLine.sideBySide.empty()));
  auto input = MediaInput::Open(commandLine.input, commandLine.keepGoing, maxPixels,
                                static_cast<int64_t>(memory));
  if (!input) return Fail(input.failure());
  if (inBatch) {
    if (auto failure = CheckOutputNames(commandLine)) return Fail(*failure);
  }
  std::vector<FrameCleaner> cleaners =
      MakeCleaners(commandLine, **input, memory, module, instances);
  RunResult result;
  if (auto failure = CleanFile(commandLine, **input, cleaners, &result)) return Fail(*failure);
  SayDone(commandLine, **input, result, inBatch);
  return 0;
}

int Run(int argc, char** argv) {
  Result<CommandLine> parsed = ParseCommandLine(argc, argv);
  if (!parsed) return Fail(parsed.failure());
  const CommandLine& commandLine = *parsed;
  if (commandLine.help) {
    std::fputs(UsageText().c_str(), stdout);
    return 0;
  }
  if (commandLine.version) {
    std::fputs(VersionText().c_str(), stdout);
    return 0;
  }

  const std::string modulePath =
      commandLine.module.empty() ? DefaultModulePath() : commandLine.module;
  std::string error;
  auto module = vhost::LoadedModule::Load(modulePath, &error);
  if (!module) return Fail(Failed(Printable(error)));

  auto configured = std::make_unique<vhost::FilterInstance>(*module);
  if (auto failure = ConfigureFilter(*configured, commandLine)) return Fail(*failure);
  if (commandLine.describe) {
    std::fputs(DescribeFilter(*configured, module->filter()->name).c_str(), stdout);
  }
  if (IsBatch(commandLine)) {
    return RunBatch(commandLine, [&](const CommandLine& one) {
      // In a process of its own: a copy of the configured instance.
      auto own = std::make_unique<vhost::FilterInstance>(*module);
      own->setSettings(configured->settings());
      return CleanOne(one, *module, std::move(own), true);
    });
  }
  if (!commandLine.format.empty()) {
    return Fail(BadCommandLine("--format goes with an output folder (--output-dir DIR)"));
  }
  if (commandLine.output.empty()) return 0;
  return CleanOne(commandLine, *module, std::move(configured), false);
}

// Frames, packets and rows of several megabytes are reserved and freed for
// every frame, on several threads. By default the C library hands each such
// block back to the system when it is freed and the next one faults in fresh
// zeroed pages, which costs as much as reading and writing the frame; kept
// in the heap, the blocks are reused. One heap for all threads: a frame's
// block is often freed on another thread than the one that reserved it, and
// with a heap per thread each would keep blocks that the others fault in
// afresh (the threads reserve a few blocks a frame, so they seldom wait
// for each other).
void KeepLargeBlocks() {
  mallopt(M_MMAP_THRESHOLD, 32 << 20);  // the largest the library takes
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  mallopt(M_ARENA_MAX, 1);
}

}  // namespace

int main(int argc, char** argv) {
  KeepLargeBlocks();
  InstallSignalCleanup();
  try {
    return Run(argc, argv);
  } catch (const std::bad_alloc&) {
    return Fail(Failed("out of memory"));
  }
}
