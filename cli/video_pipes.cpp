/*
 * Runs ffmpeg as a child process at either end of the frame pipe, with raw 32-bit frames passing
 * through its standard output or input. Both classes are made by Start, which returns null with an
 * error when the process cannot be started, and both fix their frame size there. After the last
 * Read or Write, Finish collects the exit status, and only it tells a failed run from a normal
 * end.
 */
#include "video_pipes.h"

#include <vector>

namespace vasquil_cli {
namespace {

std::unique_ptr<ChildProcess> StartFfmpeg(const std::vector<std::string>& arguments,
                                          ChildStreams streams, std::string* error) {
  ChildProcess::StartFailure failure;
  auto process = ChildProcess::Start(arguments, streams, &failure, error);
  // Only a missing program gets the install advice; for other failures the text from
  // ChildProcess::Start stands.
  if (!process && failure == ChildProcess::StartFailure::kProgramNotFound) {
    *error = FfmpegMissingMessage("ffmpeg");
  }
  return process;
}

bool FinishFfmpeg(ChildProcess* process, const std::string& what, std::string* error) {
  if (process->Wait() == 0) return true;
  const std::string reason = process->LastErrorLine();
  *error = what + ": ffmpeg failed" + (reason.empty() ? "" : " (" + reason + ")");
  return false;
}

// Each factor is widened before multiplying, so a large frame does not overflow 32-bit arithmetic.
// Both sides must be positive, which ProbeVideo checks: a negative one would turn into a huge
// size.
size_t FrameBytes(int32_t width, int32_t height) {
  return size_t{4} * static_cast<size_t>(width) * static_cast<size_t>(height);
}

}  // namespace

std::unique_ptr<FrameDecoder> FrameDecoder::Start(const std::string& input, const VideoInfo& info,
                                                  std::string* error) {
  // The frames keep the stored size (no rotation from metadata) and every
  // decoded frame comes through once, neither dropped nor repeated.
  const std::vector<std::string> arguments = {
      "ffmpeg", "-hide_banner",       "-nostdin", "-v",    "error",     "-noautorotate",
      "-i",     FfmpegFileUrl(input), "-map",     "0:v:0", "-fps_mode", "passthrough",
      "-f",     "rawvideo",           "-pix_fmt", "bgra",  "pipe:1"};
  std::unique_ptr<FrameDecoder> decoder(new FrameDecoder);
  decoder->process_ = StartFfmpeg(arguments, {.readOutput = true}, error);
  if (!decoder->process_) return nullptr;
  decoder->input_ = input;
  decoder->frameBytes_ = FrameBytes(info.width, info.height);
  return decoder;
}

bool FrameDecoder::Read(uint8_t* frame) {
  // A short read counts as the end, whether the stream ended between frames or ffmpeg died within
  // one; Finish tells which.
  return process_->ReadFull(frame, frameBytes_) == frameBytes_;
}

bool FrameDecoder::Finish(std::string* error) {
  return FinishFfmpeg(process_.get(), input_, error);
}

std::unique_ptr<FrameEncoder> FrameEncoder::Start(const std::string& file,
                                                  const std::string& formatName,
                                                  const EncoderSettings& settings,
                                                  std::string* error) {
  std::vector<std::string> arguments = {
      "ffmpeg",     "-hide_banner",
      "-nostdin",   "-v",
      "error",      "-y",
      "-f",         "rawvideo",
      "-pix_fmt",   "bgra",
      "-s",         std::to_string(settings.width) + "x" + std::to_string(settings.height),
      "-framerate", settings.frameRate,
      "-i",         "pipe:0"};
  if (!settings.audioSource.empty()) {
    // An explicit map turns off ffmpeg's own choice of streams, so the piped video has to be
    // mapped as well. The question mark lets a source without audio pass.
    arguments.insert(arguments.end(), {"-i", FfmpegFileUrl(settings.audioSource), "-map", "0:v:0",
                                       "-map", "1:a?", "-c:a", "copy"});
  }
  if (!settings.videoCodec.empty())
    arguments.insert(arguments.end(), {"-c:v", settings.videoCodec});
  if (!settings.pixelFormat.empty()) {
    // Placed after the inputs, this sets the output's format; the earlier bgra one describes the
    // raw frames coming in.
    arguments.insert(arguments.end(), {"-pix_fmt", settings.pixelFormat});
  }
  arguments.push_back(FfmpegFileUrl(file));
  std::unique_ptr<FrameEncoder> encoder(new FrameEncoder);
  encoder->process_ = StartFfmpeg(arguments, {.feedInput = true}, error);
  if (!encoder->process_) return nullptr;
  encoder->formatName_ = formatName;
  encoder->frameBytes_ = FrameBytes(settings.width, settings.height);
  return encoder;
}

bool FrameEncoder::Write(const uint8_t* frame) {
  return process_->WriteAll(frame, frameBytes_);
}

bool FrameEncoder::Finish(std::string* error) {
  // ffmpeg takes the closed pipe as the end of the video. Waiting first would hang, as it would
  // still be expecting frames.
  process_->CloseInput();
  return FinishFfmpeg(process_.get(), formatName_, error);
}

}  // namespace vasquil_cli
