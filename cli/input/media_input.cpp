#include "input/media_input.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "common/cleanup_registry.h"
#include "common/printable_text.h"
#include "common/saturated_time.h"
#include "frames/frame_layout.h"
#include "input/declared_pixels.h"
#include "input/decoder_watch.h"
#include "input/pipe_input.h"

namespace vasquil_cli {
namespace {

// Decoders check what they can, flag the frames they had to mend and
// return an error for those they cannot. (Stopping them at the first doubt
// would refuse valid files: the TIFF decoder doubts ffmpeg's own TIFF tags.)
constexpr int kStrictDecoding = AV_EF_CRCCHECK | AV_EF_BITSTREAM | AV_EF_BUFFER;

// Frame threads hand a frame on before its decoder has finished with it;
// when the WebP decoder then fails on its alpha plane, libavcodec 5.1 stops
// the process on an internal check instead of returning the error. A
// picture is one frame, which frame threads cannot speed up anyway.
bool WithoutFrameThreads(AVCodecID codec, bool picture) {
  return picture || codec == AV_CODEC_ID_WEBP;
}

// Demuxers such as playlists, concatenations and image sequences open
// further files by name; the tool reads only the file it was given.
int RefuseFurtherFiles(AVFormatContext* format, AVIOContext**, const char*, int, AVDictionary**) {
  *static_cast<bool*>(format->opaque) = true;
  return AVERROR(EPERM);
}

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

std::string Seconds(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f s", seconds);
  return text;
}

// Whether a picture format starts with a signature that a demuxer of its
// own recognizes (PNG, JPEG, BMP, TIFF, WebP, ...), as opposed to formats
// such as TGA that only their name tells apart. The demuxers that read one
// picture by its content are named after the codec or its MIME subtype.
bool HasSignature(AVCodecID codec) {
  // ffmpeg 5.1's PAM demuxer looks for a digit after "P7", where a PAM file
  // has "WIDTH": only the name tells a PAM file apart.
  if (codec == AV_CODEC_ID_PAM) return false;
  std::vector<std::string> names = {avcodec_get_name(codec)};
  const AVCodecDescriptor* descriptor = avcodec_descriptor_get(codec);
  if (descriptor != nullptr && descriptor->mime_types != nullptr) {
    for (const char* const* mime = descriptor->mime_types; *mime != nullptr; ++mime) {
      const std::string type = *mime;
      if (type.rfind("image/", 0) == 0) names.push_back(type.substr(6));
    }
  }
  for (const std::string& format : names) {
    if (av_find_input_format((format + "_pipe").c_str()) != nullptr) return true;
  }
  return false;
}

// The demuxer for this file, as ffmpeg chooses it, except that a picture
// format found by the name alone (which would read a numbered sequence of
// files) becomes the same format read from just this file; and a file whose
// name promises a picture with a signature it lacks is no picture. Null
// when nothing reads it.
const AVInputFormat* FindFormat(AVIOContext* file, const std::string& path,
                                const std::string& url) {
  const AVInputFormat* format = nullptr;
  if (av_probe_input_buffer2(file, &format, url.c_str(), nullptr, 0, 0) < 0 || format == nullptr) {
    return nullptr;
  }
  if (!(format->flags & AVFMT_NOFILE)) return format;
  // The name won: look at the content alone (the probe put back what it read).
  const AVInputFormat* byContent = nullptr;
  const int score = av_probe_input_buffer2(file, &byContent, nullptr, nullptr, 0, 0);
  // A damaged picture still looks like one to the demuxer of its kind, if
  // less sure; any other demuxer must be sure.
  if (score > 0 && byContent != nullptr && !(byContent->flags & AVFMT_NOFILE) &&
      (score > AVPROBE_SCORE_RETRY || EndsWith(byContent->name, "_pipe"))) {
    return byContent;
  }
  const AVCodecID codec = av_guess_codec(av_guess_format("image2", nullptr, nullptr), nullptr,
                                         path.c_str(), nullptr, AVMEDIA_TYPE_VIDEO);
  if (codec == AV_CODEC_ID_NONE || HasSignature(codec)) return nullptr;
  return av_find_input_format("image2pipe");
}

}  // namespace

MediaInput::~MediaInput() {
  av_packet_free(&packet_);
  avcodec_free_context(&decoder_);
  avformat_close_input(&format_);
  // Opened by avio_open2: closing frees its buffer and the file as well. A
  // pipe's context is its own.
  if (pipe_ == nullptr) avio_closep(&io_);
}

Result<std::unique_ptr<MediaInput>> MediaInput::Prepare(const std::string& path) {
  const std::string name = Printable(path);
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) {
    return Failed(name + (errno == ENOENT
                              ? ": no such file"
                              : ": cannot read (" + std::string(std::strerror(errno)) + ")"));
  }
  if (S_ISDIR(status.st_mode)) return Failed(name + ": is a folder, not a picture or video");

  // A library's internal check that this file makes fail stops the
  // process; what reads it is to blame.
  SetAbortLine(name + ": damaged (ffmpeg's libraries stopped on a failed internal check)");
  std::unique_ptr<MediaInput> input(new MediaInput);
  input->file_ = path;
  input->path_ = name;
  input->regularFile_ = S_ISREG(status.st_mode);
  return input;
}

Result<std::unique_ptr<MediaInput>> MediaInput::Open(const std::string& path,
                                                     const ReadingOptions& options) {
  Result<std::unique_ptr<MediaInput>> prepared = Prepare(path);
  if (!prepared) return prepared;
  std::unique_ptr<MediaInput> input = prepared.take();
  input->keepGoing_ = options.keepGoing;
  input->maxPixels_ = std::min(options.maxPixels, vasquil_frames::kFramePixelLimit - 1);
  input->watch_.frameByteLimit = options.frameBytes;
  std::optional<Failure> failure;
  if (!input->regularFile_) {
    // Read once, as it comes; a picture's bytes are kept for its metadata.
    auto pipe = PipeInput::Open(path, input->path_, options.frameBytes);
    if (!pipe) return pipe.failure();
    input->pipe_ = pipe.take();
  }
  failure = input->OpenContainer(path);
  if (!failure) failure = input->FindVideoStream();
  if (!failure) failure = input->OpenDecoder();
  if (!failure) failure = input->DecodeFirstFrame();
  if (!failure && input->pipe_ && input->isPicture_) failure = input->pipe_->KeepAll();
  if (failure) return *std::move(failure);
  return input;
}

Result<std::unique_ptr<MediaInput>> MediaInput::OpenPackets(const std::string& path) {
  Result<std::unique_ptr<MediaInput>> prepared = Prepare(path);
  if (!prepared) return prepared;
  std::unique_ptr<MediaInput> input = prepared.take();
  // Its packets are read again by another opening of it.
  if (!input->regularFile_) {
    return Failed(input->path_ + ": is read once as it comes (a pipe); this needs a file");
  }
  input->maxPixels_ = vasquil_frames::kFramePixelLimit - 1;
  std::optional<Failure> failure = input->OpenContainer(path);
  if (!failure) failure = input->FindVideoStream();
  if (failure) return *std::move(failure);
  return input;
}

Result<bool> MediaInput::ReadPacket(AVPacket* packet) {
  const DemuxerWatch demuxerWatch(&watch_);
  const int result = av_read_frame(format_, packet);
  // At the end, every frame the file states must have come, as for decoding.
  if (result == AVERROR_EOF) {
    if (auto failure = CheckWhole()) return *std::move(failure);
    return false;
  }
  if (result < 0) return Failed(DamagedText() + " (" + AvErrorText(result) + ")");
  NotePacketEnd(packet);
  if (packet->flags & AV_PKT_FLAG_CORRUPT) return Failed(DamagedText());
  if (packet->stream_index == videoIndex_) {
    ++((packet->flags & AV_PKT_FLAG_DISCARD) ? packetsDiscarded_ : framesDecoded_);
  }
  return true;
}

std::optional<Failure> MediaInput::OpenContainer(const std::string& path) {
  // The file protocol alone, and the name as it is: "file:" stops a name
  // such as "http:x" or "concat:a|b" from being taken as another protocol.
  const std::string url = "file:" + path;
  int result = 0;
  if (pipe_ != nullptr) {
    io_ = pipe_->io();
  } else {
    AVDictionary* ioOptions = nullptr;
    if (av_dict_set(&ioOptions, "protocol_whitelist", "file", 0) < 0) return OutOfMemory(path_);
    result = avio_open2(&io_, url.c_str(), AVIO_FLAG_READ, nullptr, &ioOptions);
    av_dict_free(&ioOptions);
    if (result < 0) return Failed(path_ + ": cannot read (" + AvErrorText(result) + ")");
  }
  const AVInputFormat* format = FindFormat(io_, path, url);
  if (format == nullptr) return Failed(path_ + ": not a picture or video");
  AVFormatContext* context = avformat_alloc_context();
  if (context == nullptr) return OutOfMemory(path_);
  context->pb = io_;
  context->flags |= AVFMT_FLAG_CUSTOM_IO;
  context->io_open = RefuseFurtherFiles;
  context->opaque = &triedFurtherFiles_;
  context->protocol_whitelist = av_strdup("file");
  context->error_recognition = kStrictDecoding;
  if (context->protocol_whitelist == nullptr) {
    avformat_free_context(context);
    return OutOfMemory(path_);
  }
  const DemuxerWatch demuxerWatch(&watch_);
  result = avformat_open_input(&context, url.c_str(), format, nullptr);
  if (result < 0) return Unreadable(result);
  format_ = context;
  // The demuxers of one picture (png_pipe, ..., image2pipe); yuv4mpegpipe
  // reads a video.
  isPicture_ = EndsWith(context->iformat->name, "_pipe") ||
               std::strcmp(context->iformat->name, "image2pipe") == 0;
  if (pipe_ != nullptr && !isPicture_) pipe_->StopKeeping();
  return ProbeStreams();
}

Failure MediaInput::Unreadable(int result) const {
  return Failed(triedFurtherFiles_
                    ? path_ +
                          ": refers to other files (a playlist or list); give the media file itself"
                    : path_ + ": not a picture or video (" + AvErrorText(result) + ")");
}

std::optional<Failure> MediaInput::ProbeStreams() {
  // The probe decodes a little: with the frame limit, so that a header that
  // declares a huge picture is refused before its memory is reserved, and
  // on one thread.
  std::vector<AVDictionary*> probeOptions(format_->nb_streams, nullptr);
  bool optionsSet = true;
  for (AVDictionary*& options : probeOptions) {
    optionsSet = optionsSet && av_dict_set_int(&options, "max_pixels", maxPixels_, 0) >= 0 &&
                 av_dict_set_int(&options, "threads", 1, 0) >= 0;
  }
  if (!optionsSet) {
    for (AVDictionary*& options : probeOptions) av_dict_free(&options);
    return OutOfMemory(path_);
  }
  int result = 0;
  {
    const ErrorStreamSilenced silenced;
    result = avformat_find_stream_info(format_, probeOptions.data());
  }
  for (AVDictionary*& options : probeOptions) av_dict_free(&options);
  if (triedFurtherFiles_ || result < 0) return Unreadable(result);
  return std::nullopt;
}

std::optional<Failure> MediaInput::FindVideoStream() {
  for (unsigned i = 0; i < format_->nb_streams; ++i) {
    const AVStream* stream = format_->streams[i];
    if (stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO &&
        !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC)) {
      videoIndex_ = static_cast<int>(i);
      break;
    }
  }
  if (videoIndex_ < 0) return Failed(path_ + ": not a picture or video (no video stream)");
  const AVCodecParameters* parameters = format_->streams[videoIndex_]->codecpar;
  if (parameters->width > 0 && parameters->height > 0 &&
      (!vasquil_frames::FitsInFrame(parameters->width, parameters->height) ||
       int64_t{parameters->width} * parameters->height > maxPixels_)) {
    return Failed(TooLargeText(parameters->width, parameters->height));
  }
  return std::nullopt;
}

std::optional<Failure> MediaInput::OpenDecoder() {
  const AVCodecParameters* parameters = format_->streams[videoIndex_]->codecpar;
  const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
  if (codec == nullptr) {
    return Failed(path_ + ": no decoder for its " + avcodec_get_name(parameters->codec_id) +
                  " video");
  }
  wrapsLibrary_ = codec->wrapper_name != nullptr;
  decoder_ = avcodec_alloc_context3(codec);
  packet_ = av_packet_alloc();
  if (decoder_ == nullptr || packet_ == nullptr) return OutOfMemory(path_);
  if (avcodec_parameters_to_context(decoder_, parameters) < 0) return OutOfMemory(path_);
  decoder_->pkt_timebase = format_->streams[videoIndex_]->time_base;
  decoder_->max_pixels = maxPixels_;
  decoder_->err_recognition = kStrictDecoding;
  // Each decoding thread holds frames of its own: no more threads than
  // the memory for frames of this size holds (the container's size; the
  // first frame's is checked against the same limit).
  const int64_t pixels = int64_t{std::max(parameters->width, 1)} * std::max(parameters->height, 1);
  decoder_->thread_count =
      pixels * 16 > maxPixels_ ? int(std::max<int64_t>(1, maxPixels_ / pixels)) : 0;
  if (WithoutFrameThreads(parameters->codec_id, isPicture_)) {
    decoder_->thread_type = FF_THREAD_SLICE;
  }
  WatchDecoder(decoder_, &watch_);
  int result = 0;
  {
    const ErrorStreamSilenced silenced(wrapsLibrary_);
    result = avcodec_open2(decoder_, codec, nullptr);
  }
  if (result < 0) {
    return Failed(path_ + ": cannot decode its " + avcodec_get_name(parameters->codec_id) +
                  " video (" + AvErrorText(result) + ")");
  }
  return std::nullopt;
}

std::optional<Failure> MediaInput::DecodeFirstFrame() {
  // What the demuxer found wrong while reading the header and probing (a
  // missing index, say) names no packet: the file is damaged, but its
  // frames are whole up to where their own reading fails. (A picture is
  // its one frame.)
  if (!isPicture_ &&
      watch_.firstDamagedPacket.exchange(ReadingWatch::kNone) != ReadingWatch::kNone) {
    headerDamaged_ = true;
  }
  first_.reset(av_frame_alloc());
  if (!first_) return OutOfMemory(path_);
  const Result<Step> step = Decode(first_.get(), &firstOthers_);
  if (!step.ok()) return step.failure();
  if (*step == Step::kEnd) return Failed(NoFrameText());
  return std::nullopt;
}

void MediaInput::SeekTo(int64_t microseconds) {
  const int64_t target =
      SaturatedAdd(microseconds, format_->start_time != AV_NOPTS_VALUE ? format_->start_time : 0);
  if (avformat_seek_file(format_, -1, INT64_MIN, target, target, 0) < 0) return;
  // The frame Open decoded and the packets read before it are read again
  // from the key frame the seek found, or lie before the part.
  avcodec_flush_buffers(decoder_);
  first_.reset();
  firstOthers_.clear();
  draining_ = false;
  ended_ = false;
  seeked_ = true;
  awaitingKeyFrame_ = true;
  seekTarget_ = av_rescale_q(target, AVRational{1, AV_TIME_BASE}, videoStream()->time_base);
}

bool MediaInput::TakeAfterSeek(const AVPacket* packet) {
  // Decoding times rise: once one is past the target, so is the next key
  // frame.
  const int64_t time = packet->dts != AV_NOPTS_VALUE ? packet->dts : packet->pts;
  if (seekTarget_ != AV_NOPTS_VALUE && time != AV_NOPTS_VALUE && time > seekTarget_) {
    // Some containers (MPEG-TS) seek by a guess that may land past the key
    // frame the part needs: the frames before the part are then decoded
    // from the start, and passed over.
    seekTarget_ = AV_NOPTS_VALUE;
    const int64_t start = format_->start_time != AV_NOPTS_VALUE ? format_->start_time : 0;
    if (avformat_seek_file(format_, -1, 0, 0, 0, AVSEEK_FLAG_BYTE) < 0 &&
        avformat_seek_file(format_, -1, INT64_MIN, start, start, 0) < 0) {
      awaitingKeyFrame_ = false;
      return true;
    }
    avcodec_flush_buffers(decoder_);
    return false;
  }
  if (!(packet->flags & AV_PKT_FLAG_KEY)) return false;
  awaitingKeyFrame_ = false;
  return true;
}

const std::vector<uint8_t>* MediaInput::pictureBytes() const {
  return pipe_ != nullptr && isPicture_ ? &pipe_->kept() : nullptr;
}

std::string MediaInput::NoFrameText() const {
  // A picture file is one picture; a video may be empty.
  if (isPicture_) return DamagedText();
  if (damageEvents_ > 0 || framesMissing_ > 0) {
    return path_ + ": damaged or cut short; no frame decodes";
  }
  return path_ + ": holds no frame";
}

std::string MediaInput::TooLargeText(int64_t width, int64_t height) const {
  // The filter's own limit, or the memory's where that is lower.
  const std::string limit =
      vasquil_frames::FitsInFrame(width, height)
          ? "the memory holds fewer than " + std::to_string(maxPixels_ + 1) + " pixels"
          : "fewer than " + std::to_string(vasquil_frames::kFramePixelLimit) + " pixels";
  return path_ + ": " + std::to_string(width) + "x" + std::to_string(height) +
         " is too large for a frame (" + limit + ")";
}

std::string MediaInput::DamagedText() const {
  if (isPicture_) return path_ + ": damaged or cut short";
  return path_ + ": damaged or cut short after frame " + std::to_string(framesDecoded_);
}

void MediaInput::CountWholeFrames(int64_t firstDamaged) {
  firstDamaged = std::min(firstDamaged, watch_.firstDamagedPacket.load());
  const ErrorStreamSilenced silenced(wrapsLibrary_);
  if (!draining_) avcodec_send_packet(decoder_, nullptr);
  draining_ = true;
  vasquil_frames::Frame frame(av_frame_alloc());
  while (frame && avcodec_receive_frame(decoder_, frame.get()) == 0) {
    if (frame->decode_error_flags != 0 || (frame->flags & AV_FRAME_FLAG_CORRUPT) ||
        frame->reordered_opaque >= firstDamaged) {
      break;
    }
    ++framesDecoded_;
    av_frame_unref(frame.get());
  }
}

std::string MediaInput::OutOfMemoryText() const {
  return path_ + ": out of memory while decoding frame " + std::to_string(framesDecoded_ + 1) +
         (watch_.overFrameBytes ? " (its decoder's frames would pass " +
                                      std::to_string(watch_.frameByteLimit >> 20) + " MiB)"
                                : "");
}

std::optional<Failure> MediaInput::Damaged(const std::string& why, int64_t wholeBefore) {
  const int64_t width = watch_.refusedWidth.exchange(0);
  if (width != 0) return Failed(TooLargeText(width, watch_.refusedHeight.load()));
  // Decoders report a refused frame as they please; the budget knows.
  if (watch_.overFrameBytes) return Failed(OutOfMemoryText());
  if (!keepGoing_ && wholeBefore > 0) {
    // Frames the decoder still holds (behind its threads, or to be shown
    // later) may come from packets before the damage; they count as whole.
    CountWholeFrames(wholeBefore);
  }
  watch_.firstDamagedPacket = ReadingWatch::kNone;
  if (!keepGoing_) return Failed(DamagedText() + (why.empty() ? "" : " (" + why + ")"));
  ++damageEvents_;
  return std::nullopt;
}

void MediaInput::EndReading() {
  ended_ = true;
  SetAbortLine("");  // what aborts from now on is not the reading
}

std::optional<Failure> MediaInput::CheckWhole() {
  if (headerDamaged_) {
    headerDamaged_ = false;
    if (!keepGoing_) return Failed(DamagedText());
    ++damageEvents_;
  }
  if (isPicture_) return std::nullopt;
  // Where the container counts the frames, each must have come.
  // (From a point after the start the frames before it were never read.)
  const int64_t statedFrames = seeked_ ? 0 : videoStream()->nb_frames;
  if (statedFrames > 0 && framesDecoded_ + packetsDiscarded_ < statedFrames) {
    framesMissing_ = statedFrames - framesDecoded_ - packetsDiscarded_;
    if (!keepGoing_) {
      return Failed(DamagedText() + " (it states " + std::to_string(statedFrames) + " frames)");
    }
  }
  if (format_->duration == AV_NOPTS_VALUE || format_->duration <= 0 ||
      format_->duration_estimation_method == AVFMT_DURATION_FROM_BITRATE) {
    return std::nullopt;
  }
  // The streams should reach the length the file states, give or take the
  // rounding of its last packets.
  const double stated = static_cast<double>(format_->duration) / AV_TIME_BASE;
  const double shortfall = stated - endSeconds_;
  if (shortfall <= std::max(0.5, 0.05 * stated)) return std::nullopt;
  missingSeconds_ = shortfall;
  if (!keepGoing_) {
    return Failed(DamagedText() + " (it ends " + Seconds(shortfall) +
                  " before its stated length of " + Seconds(stated) + ")");
  }
  return std::nullopt;
}

Result<MediaInput::Step> MediaInput::Next(AVFrame* frame, std::vector<Packet>* others) {
  if (first_) {
    // A picture is read once its frame is out: what aborts later is not
    // the reading.
    if (isPicture_) SetAbortLine("");
    av_frame_move_ref(frame, first_.get());
    first_.reset();
    for (Packet& packet : firstOthers_) others->push_back(std::move(packet));
    firstOthers_.clear();
    return Step::kFrame;
  }
  return Decode(frame, others);
}

Result<MediaInput::Step> MediaInput::Decode(AVFrame* frame, std::vector<Packet>* others) {
  for (;;) {
    if (ended_) return Step::kEnd;
    const Result<Received> received = Receive(frame);
    if (!received.ok()) return received.failure();
    switch (*received) {
      case Received::kFrame:
        return Step::kFrame;
      case Received::kEnded:
        EndReading();
        if (auto failure = CheckWhole()) return *std::move(failure);
        return Step::kEnd;
      case Received::kAgain:
        continue;
      case Received::kNeedsPacket:
        if (auto failure = SendPacket(others)) return *std::move(failure);
        continue;
    }
  }
}

Result<MediaInput::Received> MediaInput::Receive(AVFrame* frame) {
  // Frame threads return each packet's result in the packets' order, so
  // the frames counted before a failure are the ones that decoded whole.
  int result = 0;
  {
    const ErrorStreamSilenced silenced(wrapsLibrary_);
    result = avcodec_receive_frame(decoder_, frame);
  }
  // A frame is damaged when its own packet or one before it logged an
  // error: whatever the number of threads, the frames counted before it
  // are the ones that decoded whole.
  const bool logged = watch_.firstDamagedPacket.load() != ReadingWatch::kNone;
  if (result == 0) {
    if (frame->decode_error_flags != 0 || (frame->flags & AV_FRAME_FLAG_CORRUPT) ||
        frame->reordered_opaque >= watch_.firstDamagedPacket.load()) {
      if (auto failure = Damaged()) return *std::move(failure);
      // With --keep-going a damaged frame is passed over, not cleaned: what
      // the decoder made up where the data failed it (a header that
      // declares a huge picture over a few bytes makes it all up) is not
      // worth the workers' and the encoder's memory.
      av_frame_unref(frame);
      return Received::kAgain;
    }
    if (!vasquil_frames::FitsInFrame(frame->width, frame->height) ||
        int64_t{frame->width} * frame->height > maxPixels_) {
      return Failed(TooLargeText(frame->width, frame->height));
    }
    ++framesDecoded_;
    return Received::kFrame;
  }
  if (logged && result != AVERROR(EAGAIN)) {
    if (auto failure = Damaged("", ReadingWatch::kNone)) return *std::move(failure);
  }
  if (result == AVERROR_EOF) return Received::kEnded;
  if (result != AVERROR(EAGAIN)) {
    if (result == AVERROR(ENOMEM)) return Failed(OutOfMemoryText());
    if (!logged) {
      if (auto failure = Damaged("", ReadingWatch::kNone)) return *std::move(failure);
    }
    return Received::kAgain;
  }
  return draining_ ? Received::kEnded : Received::kNeedsPacket;
}

void MediaInput::NotePacketEnd(const AVPacket* packet) {
  const AVStream* stream = format_->streams[packet->stream_index];
  const int64_t time = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
  if (time == AV_NOPTS_VALUE) return;
  const double start =
      format_->start_time != AV_NOPTS_VALUE ? double(format_->start_time) / AV_TIME_BASE : 0;
  const double end =
      double(time + std::max<int64_t>(packet->duration, 0)) * av_q2d(stream->time_base) - start;
  endSeconds_ = std::max(endSeconds_, end);
}

std::optional<Failure> MediaInput::SendPacket(std::vector<Packet>* others) {
  int result = 0;
  {
    const DemuxerWatch demuxerWatch(&watch_);
    watch_.nextPacket = packetsSent_;
    result = av_read_frame(format_, packet_);
  }
  if (result < 0) {
    if (result == AVERROR(ENOMEM)) return Failed(OutOfMemoryText());
    if (result != AVERROR_EOF) {
      if (auto failure = Damaged("", packetsSent_)) return failure;
    }
    draining_ = true;
    const ErrorStreamSilenced silenced(wrapsLibrary_);
    avcodec_send_packet(decoder_, nullptr);
    return std::nullopt;
  }
  NotePacketEnd(packet_);
  if (packet_->flags & AV_PKT_FLAG_CORRUPT) {
    if (auto failure = Damaged("", packetsSent_)) {
      av_packet_unref(packet_);
      return failure;
    }
  }
  if (packet_->stream_index != videoIndex_) {
    Packet copy(av_packet_clone(packet_));
    av_packet_unref(packet_);
    if (!copy) return OutOfMemory(path_);
    others->push_back(std::move(copy));
    return std::nullopt;
  }
  // After a seek, a container that cannot seek to a key frame (MPEG-TS)
  // gives the frames that depend on the ones before it first: they cannot
  // decode, and come before the part anyway.
  if (awaitingKeyFrame_ && !TakeAfterSeek(packet_)) {
    av_packet_unref(packet_);
    return std::nullopt;
  }
  if (packet_->flags & AV_PKT_FLAG_DISCARD) ++packetsDiscarded_;
  // A picture its data cannot fill never reaches the decoder, which would
  // reserve its frames first and then make them up.
  const std::string shortfall =
      DeclaredPixelsShortfall(decoder_->codec_id, packet_->data, size_t(packet_->size));
  if (!shortfall.empty()) {
    av_packet_unref(packet_);
    return Damaged(shortfall, packetsSent_);
  }
  decoder_->reordered_opaque = packetsSent_++;
  {
    const ErrorStreamSilenced silenced(wrapsLibrary_);
    result = avcodec_send_packet(decoder_, packet_);
  }
  av_packet_unref(packet_);
  if (result < 0 && result != AVERROR(EAGAIN)) {
    if (result == AVERROR(ENOMEM)) return Failed(OutOfMemoryText());
    return Damaged("", ReadingWatch::kNone);
  }
  return std::nullopt;
}

std::string MediaInput::LossReport() const {
  if (damageEvents_ == 0 && missingSeconds_ == 0 && framesMissing_ == 0) return "";
  auto count = [](int64_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
  };
  std::string report =
      path_ + ": damaged; kept going: " + count(framesDecoded_, "frame", "frames") + " cleaned";
  if (damageEvents_ > 0) {
    report += ", " + count(damageEvents_, "decoding error", "decoding errors") + " passed over";
  }
  if (framesMissing_ > 0) {
    report += ", " + count(framesMissing_, "frame", "frames") + " of the " +
              std::to_string(videoStream()->nb_frames) + " it states missing";
  }
  if (missingSeconds_ > 0) report += ", the file ends " + Seconds(missingSeconds_) + " early";
  return report;
}

}  // namespace vasquil_cli
