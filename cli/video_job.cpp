/*
 * Cleans a whole video: one ffmpeg process decodes it, several workers clean frames, and one or
 * two further ffmpeg processes encode the results. The three steps handed to RunInOrder share the
 * decoder, the cleaners and the encoders, and each frame travels between them in its FrameSlot. No
 * output is committed until the frames are written and every process has finished without failure.
 */
#include <cstdio>

#include "cleaning_jobs.h"
#include "frame_cleaner.h"
#include "ordered_workers.h"
#include "pending_output.h"
#include "picture_file.h"
#include "progress_line.h"
#include "side_by_side.h"
#include "video_pipes.h"

namespace vasquil_cli {

bool CleanVideoFile(const CommandLine& commandLine, const VideoInfo& info,
                    const std::vector<std::unique_ptr<vhost::FilterInstance>>& instances,
                    std::string* error) {
  PendingOutput output(commandLine.output);
  EncoderSettings settings{info.width,
                           info.height,
                           info.frameRate,
                           info.pixelFormat,
                           commandLine.videoCodec,
                           info.hasAudio ? commandLine.input : ""};
  auto decoder = FrameDecoder::Start(commandLine.input, info, error);
  if (!decoder) return false;
  auto encoder = FrameEncoder::Start(output.temporary(), output.target(), settings, error);
  if (!encoder) return false;

  // Side by side either as a video of its own or, for a picture name, as a
  // picture of the first frame.
  std::unique_ptr<PendingOutput> sideBySide;
  std::unique_ptr<FrameEncoder> sideBySideEncoder;
  Picture firstFrames{info.width * 2, info.height, false, {}};
  if (!commandLine.sideBySide.empty()) {
    sideBySide = std::make_unique<PendingOutput>(commandLine.sideBySide);
    if (!IsPictureOutputName(commandLine.sideBySide)) {
      EncoderSettings wide = settings;
      // Only the width doubles, so this encoder takes twice frameBytes for a frame, just what the
      // clean step lays out: 1,843,200 bytes for a 640 x 360 video.
      wide.width *= 2;
      sideBySideEncoder =
          FrameEncoder::Start(sideBySide->temporary(), sideBySide->target(), wide, error);
      if (!sideBySideEncoder) return false;
    }
  }

  // One cleaner for each instance, picked by worker number, so the worker count given to
  // RunInOrder must not exceed this vector's size.
  std::vector<FrameCleaner> cleaners;
  for (const auto& instance : instances) cleaners.emplace_back(*instance);
  const size_t frameBytes = decoder->frameBytes();
  ProgressLine progress(stderr, info.frameCount);
  int64_t written = 0;
  std::string writeError;
  FrameSteps steps;
  steps.read = [&](FrameSlot& slot) {
    slot.source.resize(frameBytes);
    return decoder->Read(slot.source.data());
  };
  steps.clean = [&](unsigned worker, FrameSlot& slot) {
    slot.cleaned.resize(frameBytes);
    cleaners[worker].Clean(slot.source.data(), slot.cleaned.data(), info.width, info.height);
    // An encoder needs the pair for every frame, a picture only for frame 0, so the other frames
    // skip the copying.
    if (sideBySide && (sideBySideEncoder || slot.index == 0)) {
      slot.sideBySide.resize(frameBytes * 2);
      PlaceSideBySide(slot.source.data(), slot.cleaned.data(), info.width, info.height,
                      slot.sideBySide.data());
    }
  };
  steps.write = [&](const FrameSlot& slot) {
    if (!encoder->Write(slot.cleaned.data())) return false;
    if (sideBySideEncoder && !sideBySideEncoder->Write(slot.sideBySide.data())) return false;
    if (sideBySide && !sideBySideEncoder && slot.index == 0) firstFrames.bgra = slot.sideBySide;
    progress.Update(++written);
    return true;
  };
  const bool wroteAll = RunInOrder(static_cast<unsigned>(cleaners.size()), steps);
  progress.Finish();

  // The encoders' own words say more than a broken pipe does, so every
  // process is finished before the first failure is reported.
  std::string decodeError, encodeError, sideBySideError;
  // Finish stands first so that it runs even after a failed write. Its result then does not count,
  // since a decoder whose frames are no longer read can fail for that reason alone.
  const bool decoded = decoder->Finish(&decodeError) || !wroteAll;
  const bool encoded = encoder->Finish(&encodeError);
  const bool encodedBoth = !sideBySideEncoder || sideBySideEncoder->Finish(&sideBySideError);
  if (!encoded || !encodedBoth || !decoded) {
    *error = !encoded ? encodeError : !encodedBoth ? sideBySideError : decodeError;
    return false;
  }
  if (!wroteAll) {
    *error = commandLine.output + ": ffmpeg stopped taking frames";
    return false;
  }
  if (written == 0) {
    *error = commandLine.input + ": no video frames could be decoded";
    return false;
  }
  // At least one frame has been written by now, so the write step has filled firstFrames.
  if (sideBySide && !sideBySideEncoder &&
      !WritePicture(sideBySide->temporary(), sideBySide->target(), firstFrames, error)) {
    return false;
  }
  if (!output.Commit(error)) return false;
  return !sideBySide || sideBySide->Commit(error);
}

}  // namespace vasquil_cli
