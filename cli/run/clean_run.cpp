#include "run/clean_run.h"

#include <cstdio>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>

#include "common/printable_text.h"
#include "frames/pixel_conversion.h"
#include "output/frame_sink.h"
#include "output/input_view.h"
#include "output/output_names.h"
#include "output/pending_output.h"
#include "output/picture_formats.h"
#include "output/picture_sink.h"
#include "output/side_by_side_sink.h"
#include "output/video_sink.h"
#include "run/frame_reader.h"
#include "run/ordered_workers.h"
#include "run/progress_line.h"

namespace vasquil_cli {
namespace {

using Sinks = std::vector<std::unique_ptr<FrameSink>>;

// A picture is written as a picture, and so is its side by side.
std::optional<Failure> CheckPictureOutputs(const RunRequest& request, const MediaInput& input) {
  if (!input.isPicture()) return std::nullopt;
  for (const std::string* name : {&request.output, &request.sideBySide}) {
    if (!name->empty() && !IsPictureName(*name)) {
      return BadCommandLine(Printable(*name) + ": a picture is written as " +
                            PictureExtensionList(false));
    }
  }
  return std::nullopt;
}

// The frames of part `choice` of the input, a video.
Result<VideoPart> FindPart(const MediaInput& input, const PartChoice& choice) {
  if (input.isPicture()) return BadCommandLine(input.name() + ": a picture has no parts to clean");
  Result<FrameTimes> times = ReadFrameTimes(input.path());
  if (!times) return times.failure();
  return ChoosePart(*times, choice, input.name());
}

// What the outputs see of the input, and of the part of it they hold: the
// one the reader keeps of it.
InputView ViewOf(const MediaInput& input, const SpanOptions& asked) {
  InputView view{
      input.path(), input.format(),      input.videoIndex(), input.decoder(), input.isPicture(), {},
      {},           input.pictureBytes()};
  const TimeSpan span(asked, input.format(), input.videoStream());
  if (span.narrowed() && !input.isPicture()) {
    view.part = {
        .whole = false, .from = SaturatedAdd(span.origin(), span.start()), .length = span.length()};
  }
  return view;
}

// The run's sinks, in the order they write: the output, then the
// side-by-side output when `sideBySide` is given.
Result<Sinks> OpenSinks(const RunRequest& request, const InputView& input,
                        const PendingOutput& output, const PendingOutput* sideBySide,
                        unsigned workers, const PartWriting* part, RunResult* result) {
  Sinks sinks;
  const SinkTarget target{request.output, input, output, request.encoder, workers, part};
  if (IsPictureName(request.output)) {
    sinks.push_back(std::make_unique<PictureSink>(target, result));
  } else {
    auto video = VideoSink::Open(target, result);
    if (!video) return video.failure();
    sinks.push_back(video.take());
  }
  if (sideBySide != nullptr) {
    auto both =
        SideBySideSink::Open({request.sideBySide, input, *sideBySide, request.encoder, workers});
    if (!both) return both.failure();
    sinks.push_back(both.take());
  }
  return sinks;
}

// The cleaning and writing stages of one run, between the reader and the
// sinks.
class Stages {
 public:
  Stages(const MediaInput& input, const FrameReader& reader, std::vector<FrameCleaner>& cleaners,
         Sinks& sinks, RunResult* result)
      : inputName_(input.name()),
        width_(input.decoder()->width),
        height_(input.decoder()->height),
        reader_(reader),
        cleaners_(cleaners),
        tools_(cleaners.size()),
        sinks_(sinks),
        result_(result) {}

  // On worker `worker`: the decoded frame goes straight into the host's
  // frame, is cleaned, and each sink makes what it writes of it.
  void Clean(unsigned worker, FrameSlot& slot) {
    Tools& own = tools_[worker];
    const AVFrame* decoded = slot.decoded.get();
    FrameCleaner& cleaner = cleaners_[worker];
    uint8_t* rows = cleaner.SourceRows(width_, height_);
    const ptrdiff_t stride = cleaner.rowStride();
    slot.failure.reset();
    if (!own.toRows.ToModuleRows(decoded, rows, stride, &own.alpha)) {
      slot.failure = CannotConvert(inputName_, slot.index, decoded->format);
      return;
    }
    // The converter keeps alpha only for a frame that is not wholly opaque.
    slot.alphaUsed = !own.alpha.empty();
    slot.blended = cleaner.Clean();
    slot.cleanedRows = cleaner.CleanedRows();
    const CleanedFrame frame{.index = slot.index,
                             .decoded = decoded,
                             .sourceRows = rows,
                             .cleanedRows = slot.cleanedRows,
                             .stride = stride,
                             .alpha = own.alpha.empty() ? nullptr : own.alpha.data(),
                             .blended = slot.blended,
                             .pts = reader_.OutputTime(decoded)};
    for (size_t i = 0; i < sinks_.size() && !slot.failure; ++i) {
      slot.failure = sinks_[i]->Make(worker, frame, slot.forSink[i]);
    }
  }

  // In frame order: false, with failure(), stops the run.
  bool Write(FrameSlot& slot) {
    if (slot.failure) {
      failure_ = std::move(slot.failure);
      return false;
    }
    for (size_t i = 0; i < sinks_.size(); ++i) {
      failure_ = sinks_[i]->Write(slot, slot.forSink[i]);
      if (failure_) return false;
    }
    // The output's encoder sets the writer's pace; the side-by-side one's
    // look-ahead fills alongside.
    slot.writeUnpaced = sinks_.front()->filling();
    result_->blended += slot.blended;
    result_->pixels += int64_t{width_} * height_;
    av_frame_unref(slot.decoded.get());
    slot.others.clear();
    ++result_->frames;
    return true;
  }

  const std::optional<Failure>& failure() const { return failure_; }

 private:
  // Each worker's own conversion into the module's rows, and the input's
  // alpha beside them.
  struct Tools {
    vasquil_frames::PixelConverter toRows;
    std::vector<uint8_t> alpha;
  };

  const std::string inputName_;
  const int width_;  // every frame's, as the reader checks
  const int height_;
  const FrameReader& reader_;
  std::vector<FrameCleaner>& cleaners_;
  std::vector<Tools> tools_;
  Sinks& sinks_;
  RunResult* result_;
  std::optional<Failure> failure_;
};

// What is thrown on any of the run's threads (memory that could not be
// had) ends the run as a failure returned there would: the first one is
// kept and stops the run, the frames after it are dropped, and the caller
// removes the temporary files as after any other failure.
class ThrownFailure {
 public:
  // Runs `step`; on a throw keeps the failure and returns `stopped`.
  template <typename Step, typename Stopped>
  auto Guard(const Step& step, Stopped stopped) noexcept -> decltype(step()) {
    try {
      return step();
    } catch (const std::bad_alloc&) {
      Keep(OutOfMemory());
    }
    return stopped;
  }
  const std::optional<Failure>& failure() const { return failure_; }

 private:
  void Keep(Failure failure) noexcept {
    std::lock_guard lock(mutex_);
    if (!failure_) failure_ = std::move(failure);
  }

  std::mutex mutex_;
  std::optional<Failure> failure_;
};

// Reads, cleans and writes every frame of the run, on the reader's, the
// workers' and the writer's threads.
std::optional<Failure> RunStages(const RunRequest& request, const MediaInput& input,
                                 FrameReader& reader, std::vector<FrameCleaner>& cleaners,
                                 Sinks& sinks, RunResult* result) {
  Stages stages(input, reader, cleaners, sinks, result);
  const bool showProgress = !input.isPicture();
  ProgressLine progress(stderr, IsPictureName(request.output) ? 0 : reader.FrameCount());
  ThrownFailure thrown;
  FrameSteps steps;
  steps.read = [&](FrameSlot& slot) {
    return thrown.Guard([&] { return reader.Read(slot); }, false);
  };
  // A worker's failure goes with its frame to the writer, which stops the
  // run there, in frame order, as for a frame that cannot be converted.
  steps.clean = [&](unsigned worker, FrameSlot& slot) {
    try {
      stages.Clean(worker, slot);
    } catch (const std::bad_alloc&) {
      slot.failure = OutOfMemory();
    }
  };
  steps.write = [&](FrameSlot& slot) {
    return thrown.Guard(
        [&] {
          if (!stages.Write(slot)) return false;
          if (showProgress) progress.Update(result->frames);
          return true;
        },
        false);
  };
  const WorkerUse use = request.workersAsNeeded ? WorkerUse::kAsNeeded : WorkerUse::kAll;
  bool wroteAll = false;
  try {
    wroteAll = RunInOrder(static_cast<unsigned>(cleaners.size()), steps, use, &result->workersUsed);
  } catch (const std::system_error& failure) {
    return Failed(std::string("cannot start the run's threads (") + failure.what() + ")");
  }
  if (showProgress) progress.Finish();
  if (thrown.failure()) return thrown.failure();
  if (reader.failure()) return reader.failure();
  if (!wroteAll) return stages.failure();
  if (result->frames == 0) return reader.NothingRead();
  return std::nullopt;
}

}  // namespace

uint64_t BytesPerJob(int width, int height, bool sideBySide) {
  const uint64_t pixels = uint64_t(width) * uint64_t(height);
  // Two slots a worker, each with the decoded frame and the encoder's (up to
  // 8 bytes a pixel each, for 16-bit input), and side by side the combined
  // rows and their encoder's frame at twice the width; and the worker's own
  // two frames and the module's, the input's alpha and the input converted
  // to the encoder's format where the two differ.
  const uint64_t slot = pixels * (sideBySide ? 16 + 24 : 16);
  return 2 * slot + pixels * (12 + 1 + 8);
}

std::optional<Failure> CleanFile(const RunRequest& request, MediaInput& input,
                                 std::vector<FrameCleaner>& cleaners, RunResult* result) {
  if (auto failure = CheckPictureOutputs(request, input)) return failure;
  // A picture has no other streams to choose from.
  Result<std::vector<bool>> leftOut =
      input.isPicture()
          ? std::vector<bool>()
          : LeftOutStreams(input.format(), input.videoIndex(), request.streams, input.name());
  if (!leftOut) return leftOut.failure();
  // One part of the video: its frames found before any output is made.
  std::optional<VideoPart> part;
  std::optional<PartWriting> partWriting;
  if (request.span.part) {
    Result<VideoPart> chosen = FindPart(input, *request.span.part);
    if (!chosen) return chosen.failure();
    part = *chosen;
    partWriting = PartWriting{PartLabel(part->choice), part->end - part->begin};
  }
  PendingOutput output(request.output);
  if (auto failure = output.Create()) return failure;
  std::unique_ptr<PendingOutput> sideBySide;
  if (!request.sideBySide.empty()) {
    sideBySide = std::make_unique<PendingOutput>(request.sideBySide);
    if (auto failure = sideBySide->Create()) return failure;
  }
  const auto workers = static_cast<unsigned>(cleaners.size());
  InputView view = ViewOf(input, request.span);
  view.leftOut = leftOut.take();
  Result<Sinks> sinks = OpenSinks(request, view, output, sideBySide.get(), workers,
                                  partWriting ? &*partWriting : nullptr, result);
  if (!sinks) return sinks.failure();

  const bool pictureOut = IsPictureName(request.output);
  FrameReader reader(input, request.span, request.output, pictureOut, part ? &*part : nullptr);
  if (auto failure = RunStages(request, input, reader, cleaners, *sinks, result)) {
    return failure;
  }
  for (const std::unique_ptr<FrameSink>& sink : *sinks) {
    if (auto failure = sink->Finish(reader.tail())) return failure;
  }
  if (auto failure = output.Commit()) return failure;
  if (sideBySide) return sideBySide->Commit();
  return std::nullopt;
}

}  // namespace vasquil_cli
