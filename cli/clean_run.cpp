#include "clean_run.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>

extern "C" {
#include <libavutil/pixdesc.h>
}

#include "frame_layout.h"
#include "kept_pixels.h"
#include "media_output.h"
#include "ordered_workers.h"
#include "output_names.h"
#include "pending_output.h"
#include "picture_metadata.h"
#include "pixel_conversion.h"
#include "printable_text.h"
#include "progress_line.h"
#include "side_by_side.h"
#include "time_span.h"

namespace vasquil_cli {
namespace {

// What travels with one frame from the decoder to the encoder.
struct MediaFrame {
  Frame decoded{av_frame_alloc()};
  Frame encoded;
  Frame sideBySide;
  std::vector<Packet> others;  // packets of other streams read before this frame
  int64_t blended = 0;
  bool alphaUsed = false;                // some pixel is not opaque
  const uint8_t* cleanedRows = nullptr;  // in the cleaning worker's own frame
  std::string failure;                   // why this frame cannot be written, if it cannot
};

// Each worker's own conversions.
struct WorkerTools {
  PixelConverter toRows;
  KeptPixelWriter toOutput;
  PixelConverter toSideBySide;
  std::vector<uint8_t> alpha;  // the source's, beside the module's rows
};

bool AnyTransparent(const std::vector<uint8_t>& alpha) {
  return std::any_of(alpha.begin(), alpha.end(), [](uint8_t a) { return a != 0xFF; });
}

EncoderRequest EncoderRequestOf(const CommandLine& commandLine) {
  return {commandLine.videoCodec, commandLine.quality, commandLine.lossless,
          commandLine.encoderOptions};
}

MediaFrame& MediaOf(FrameSlot& slot) {
  if (!slot.media) slot.media = std::make_shared<MediaFrame>();
  return *static_cast<MediaFrame*>(slot.media.get());
}

std::string PictureNames() {
  return ".png, .bmp, .tif, .webp or .jpg";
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

bool CleanFile(const CommandLine& commandLine, MediaInput& input,
               std::vector<FrameCleaner>& cleaners, RunResult* result, std::string* error) {
  const std::string inputName = Printable(commandLine.input);
  const std::string outputName = Printable(commandLine.output);
  const bool pictureOut = IsPictureName(commandLine.output);
  const bool wantSideBySide = !commandLine.sideBySide.empty();
  const bool sideBySidePicture = wantSideBySide && IsPictureName(commandLine.sideBySide);
  if (input.isPicture()) {
    for (const std::string* name : {&commandLine.output, &commandLine.sideBySide}) {
      if (!name->empty() && !IsPictureName(*name)) {
        *error = Printable(*name) + ": a picture is written as " + PictureNames();
        result->failureStatus = 2;
        return false;
      }
    }
  }

  PendingOutput output(commandLine.output);
  std::unique_ptr<PendingOutput> sideBySide;
  if (!output.Create(error)) return false;
  if (wantSideBySide) {
    sideBySide = std::make_unique<PendingOutput>(commandLine.sideBySide);
    if (!sideBySide->Create(error)) return false;
  }

  const int width = input.decoder()->width, height = input.decoder()->height;
  std::unique_ptr<VideoOutput> video, sideBySideVideo;
  const EncoderRequest request = EncoderRequestOf(commandLine);
  bool badCommandLine = false;
  if (!pictureOut) {
    video = VideoOutput::Open(commandLine.output, output.temporary(), input, width, request, true,
                              error, &badCommandLine);
    if (video) result->notices = video->notices();
  }
  // Side by side is for looking at: both halves turned upright, as a viewer
  // would turn the whole, and no rotation tag left to turn them again.
  Turn turn;
  if (wantSideBySide) {
    turn = input.isPicture() ? TurnOfOrientation(PictureOrientation(commandLine.input))
                             : TurnOfStream(input.videoStream());
  }
  const int sideBySideWidth = 2 * (turn.sideways() ? height : width);
  const int sideBySideHeight = turn.sideways() ? width : height;
  const ptrdiff_t sideBySideStride = ptrdiff_t(sideBySideWidth) * 4;
  if ((pictureOut || video) && wantSideBySide && !sideBySidePicture) {
    sideBySideVideo =
        VideoOutput::Open(commandLine.sideBySide, sideBySide->temporary(), input, sideBySideWidth,
                          request, true, error, &badCommandLine, sideBySideHeight, turn.upright());
  }
  if ((!pictureOut && !video) || (wantSideBySide && !sideBySidePicture && !sideBySideVideo)) {
    if (badCommandLine) result->failureStatus = 2;
    return false;
  }

  const size_t frameBytes = size_t(width) * size_t(height) * 4;
  std::vector<WorkerTools> tools(cleaners.size());
  // Only a part of a video, with --start, --duration or --frames.
  const TimeSpan span(commandLine, input.format(), input.videoStream());
  const bool partOnly = span.narrowed() && !input.isPicture();
  const AVRational videoTimeBase = input.videoStream()->time_base;
  if (partOnly && span.start() > 0) input.SeekTo(span.start());
  const auto keep = [&](Packet& packet) {
    const AVStream* stream = input.format()->streams[packet->stream_index];
    return !partOnly || span.Keep(packet.get(), stream->time_base,
                                  stream->codecpar->codec_type == AVMEDIA_TYPE_SUBTITLE);
  };
  int64_t total = input.videoStream()->nb_frames;
  if (partOnly) total = span.FrameCount(input.videoStream()->avg_frame_rate).value_or(0);
  ProgressLine progress(stderr, pictureOut ? 0 : total);
  const bool showProgress = !input.isPicture();

  std::string readError, writeError;
  std::vector<Packet> tail;  // packets read after the last frame
  // What the pictures are written from: the first frame's cleaned rows and
  // both side by side, and its colour tags.
  const uint8_t* pictureRows = nullptr;
  std::vector<uint8_t> sideBySideRows;
  Frame firstFrame(av_frame_alloc());
  bool firstAlphaUsed = false;
  int64_t firstBlended = 0;
  int64_t written = 0;

  FrameSteps steps;
  steps.read = [&](FrameSlot& slot) {
    MediaFrame& media = MediaOf(slot);
    av_frame_unref(media.decoded.get());
    media.others.clear();
    // A picture is its first frame.
    if (input.isPicture() && slot.index >= 1) return false;
    if (partOnly && span.Full(slot.index)) return false;
    MediaInput::Step step = MediaInput::Step::kEnd;
    // Frames before --start are decoded from the key frame before it, not cleaned.
    do {
      av_frame_unref(media.decoded.get());
      step = input.Next(media.decoded.get(), &media.others, &readError);
    } while (step == MediaInput::Step::kFrame && partOnly &&
             span.Before(media.decoded->best_effort_timestamp, videoTimeBase));
    if (step == MediaInput::Step::kFrame && partOnly &&
        span.After(media.decoded->best_effort_timestamp, videoTimeBase)) {
      step = MediaInput::Step::kEnd;
    }
    if (step != MediaInput::Step::kFrame) {
      for (Packet& packet : media.others) tail.push_back(std::move(packet));
      media.others.clear();
      return false;
    }
    const AVFrame* frame = media.decoded.get();
    if (frame->width != width || frame->height != height) {
      readError = inputName + ": the picture size changes at frame " +
                  std::to_string(slot.index + 1) + " (" + std::to_string(width) + "x" +
                  std::to_string(height) + " to " + std::to_string(frame->width) + "x" +
                  std::to_string(frame->height) + ")";
      return false;
    }
    if (pictureOut && slot.index >= 1) {
      readError = outputName + ": " + inputName +
                  " has more than one frame; a video is written as a video file (.mkv, .mp4, ...)";
      result->failureStatus = 2;
      return false;
    }
    return true;
  };
  steps.clean = [&](unsigned worker, FrameSlot& slot) {
    MediaFrame& media = MediaOf(slot);
    WorkerTools& own = tools[worker];
    const AVFrame* decoded = media.decoded.get();
    media.failure.clear();
    auto unconverted = [&](const std::string& name, int format) {
      const char* formatName = av_get_pix_fmt_name(static_cast<AVPixelFormat>(format));
      media.failure = name + ": cannot convert frame " + std::to_string(slot.index + 1) +
                      (formatName != nullptr ? std::string(" (") + formatName + ")" : "");
    };
    // The decoded frame goes straight into the host's frame, and the
    // encoder's frame is filled straight from the cleaned one.
    FrameCleaner& cleaner = cleaners[worker];
    uint8_t* rows = cleaner.SourceRows(width, height);
    const ptrdiff_t rowsStride = cleaner.rowStride();
    if (!own.toRows.ToModuleRows(decoded, rows, rowsStride, &own.alpha)) {
      unconverted(inputName, decoded->format);
      return;
    }
    media.alphaUsed = AnyTransparent(own.alpha);
    media.blended = cleaner.Clean();
    const uint8_t* cleanedRows = cleaner.CleanedRows();
    const ptrdiff_t cleanedStride = rowsStride;
    media.cleanedRows = cleanedRows;
    if (video) {
      media.encoded = video->NewFrame();
      if (!media.encoded) return;
      AVFrame* out = media.encoded.get();
      out->pts = partOnly ? span.Moved(decoded->best_effort_timestamp, videoTimeBase)
                          : decoded->best_effort_timestamp;
      if (!own.toOutput.Fill(decoded, cleanedRows, cleanedStride, media.blended, out)) {
        unconverted(outputName, out->format);
        return;
      }
    }
    if (wantSideBySide && (sideBySideVideo || slot.index == 0)) {
      slot.sideBySide.resize(frameBytes * 2);
      PlaceSideBySide(rows, rowsStride, cleanedRows, cleanedStride,
                      own.alpha.empty() ? nullptr : own.alpha.data(), width, height,
                      slot.sideBySide.data(), sideBySideStride, turn);
      if (sideBySideVideo) {
        media.sideBySide = sideBySideVideo->NewFrame();
        if (!media.sideBySide) return;
        media.sideBySide->pts = partOnly ? span.Moved(decoded->best_effort_timestamp, videoTimeBase)
                                         : decoded->best_effort_timestamp;
        if (!own.toSideBySide.FromBgra(slot.sideBySide.data(), sideBySideStride,
                                       media.sideBySide.get())) {
          unconverted(Printable(commandLine.sideBySide), media.sideBySide->format);
        }
      }
    }
  };
  steps.write = [&](FrameSlot& slot) {
    MediaFrame& media = MediaOf(slot);
    if (!media.failure.empty()) {
      writeError = media.failure;
      return false;
    }
    for (Packet& packet : media.others) {
      if (!keep(packet)) continue;
      if (video && !video->WritePacket(packet.get(), &writeError)) return false;
      if (sideBySideVideo && !sideBySideVideo->WritePacket(packet.get(), &writeError)) return false;
    }
    media.others.clear();
    if (video && video->dropsAlpha() && media.alphaUsed && result->alphaDropped.empty()) {
      result->alphaDropped = outputName + ": the " + video->encoderName() +
                             " encoder has no alpha; written without the input's transparency";
    }
    if (video) {
      if (!media.encoded) {
        writeError = outputName + ": out of memory";
        return false;
      }
      if (!video->WriteFrame(media.encoded.get(), &writeError)) return false;
      slot.writeUnpaced = video->filling();
      media.encoded.reset();
    }
    if (sideBySideVideo) {
      if (!media.sideBySide) {
        writeError = Printable(commandLine.sideBySide) + ": out of memory";
        return false;
      }
      if (!sideBySideVideo->WriteFrame(media.sideBySide.get(), &writeError)) return false;
      media.sideBySide.reset();
    }
    if (slot.index == 0) {
      // A picture's kept pixels are written from the decoded frame itself.
      if (av_frame_ref(firstFrame.get(), media.decoded.get()) < 0) {
        writeError = outputName + ": out of memory";
        return false;
      }
      firstAlphaUsed = media.alphaUsed;
      firstBlended = media.blended;
      // Only the first frame is written as a picture. Its cleaned rows stay
      // in the worker's frame: a picture's run reads no second frame (one
      // would end it), so no worker cleans another. The side-by-side rows
      // move out of the slot, which gets fresh ones should another frame come.
      if (pictureOut) pictureRows = media.cleanedRows;
      if (sideBySidePicture) sideBySideRows = std::move(slot.sideBySide);
    }
    av_frame_unref(media.decoded.get());
    result->blended += media.blended;
    result->pixels += int64_t(width) * height;
    ++written;
    if (showProgress) progress.Update(written);
    return true;
  };
  const unsigned workers = static_cast<unsigned>(cleaners.size());
  // Without --jobs, only as many workers clean as keep up with the reading
  // and the writing.
  const WorkerUse use = commandLine.jobs == 0 ? WorkerUse::kAsNeeded : WorkerUse::kAll;
  unsigned workersUsed = 0;
  const bool wroteAll = RunInOrder(workers, steps, use, &workersUsed);
  if (showProgress) progress.Finish();
  // For the benchmarks, which hold the memory a run took against its
  // frames in flight.
  if (std::getenv("VASQUIL_BENCHMARK_SHOW_WORKERS") != nullptr) {
    std::fprintf(stderr, "vasquil: %u workers cleaned\n", workersUsed);
  }
  result->frames = written;
  if (!readError.empty()) {
    *error = readError;
    return false;
  }
  if (!wroteAll) {
    *error = writeError;
    return false;
  }
  if (written == 0 && partOnly && span.start() > 0) {
    *error = inputName + ": no frame from --start on";
    return false;
  }
  if (written == 0) {
    *error = input.NoFrameText();
    return false;
  }
  for (Packet& packet : tail) {
    if (!keep(packet)) continue;
    if (video && !video->WritePacket(packet.get(), error)) return false;
    if (sideBySideVideo && !sideBySideVideo->WritePacket(packet.get(), error)) return false;
  }
  if (video && !video->Finish(error)) return false;
  if (sideBySideVideo && !sideBySideVideo->Finish(error)) return false;
  PictureSource picture;
  picture.format = static_cast<AVPixelFormat>(firstFrame->format);
  picture.tags = ColourTags::Of(firstFrame.get());
  picture.alphaUsed = firstAlphaUsed;
  bool alphaDropped = false;
  if (pictureOut) {
    picture.decoded = firstFrame.get();
    picture.rows = pictureRows;
    picture.stride = TopFirstStride(width);
    picture.width = width;
    picture.height = height;
    picture.blended = firstBlended;
    if (!WritePicture(output.temporary(), commandLine.output, picture, &alphaDropped, error)) {
      return false;
    }
    if (alphaDropped) {
      result->alphaDropped =
          outputName + ": the format has no alpha; written without the input's transparency";
    }
  }
  if (pictureOut) {
    std::string notice;
    if (!CopyPictureMetadata(commandLine.input, output.temporary(), commandLine.output, &notice,
                             error)) {
      return false;
    }
    if (!notice.empty()) result->notices.push_back(notice);
  }
  if (sideBySidePicture) {
    picture.decoded = nullptr;
    picture.rows = sideBySideRows.data();
    picture.stride = sideBySideStride;
    picture.width = sideBySideWidth;
    picture.height = sideBySideHeight;
    if (!WritePicture(sideBySide->temporary(), commandLine.sideBySide, picture, &alphaDropped,
                      error)) {
      return false;
    }
  }
  if (!output.Commit(error)) return false;
  return !sideBySide || sideBySide->Commit(error);
}

}  // namespace vasquil_cli
