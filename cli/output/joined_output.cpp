#include "output/joined_output.h"

#include "common/library_log.h"
#include "common/printable_text.h"
#include "output/muxed_file.h"
#include "output/output_names.h"
#include "output/stream_copy.h"

namespace vasquil_cli {

JoinedOutput::~JoinedOutput() {
  if (format_ != nullptr) {
    if (format_->pb != nullptr) avio_closep(&format_->pb);
    avformat_free_context(format_);
  }
}

Failure JoinedOutput::Fail(const std::string& what, int code) const {
  return WritingFailure(name_, what, code);
}

Result<std::unique_ptr<JoinedOutput>> JoinedOutput::Open(const std::string& target,
                                                         const std::string& temporary,
                                                         const InputView& source,
                                                         const AVStream* partVideo) {
  std::unique_ptr<JoinedOutput> output(new JoinedOutput);
  output->name_ = Printable(target);
  const std::string container = ContainerLabel(target);
  const AVOutputFormat* guessed = av_guess_format(nullptr, target.c_str(), nullptr);
  if (guessed == nullptr ||
      avformat_alloc_output_context2(&output->format_, guessed, nullptr, temporary.c_str()) < 0) {
    return Failed(output->name_ + ": no container is known for this name");
  }
  AVFormatContext* format = output->format_;
  if (avformat_query_codec(guessed, partVideo->codecpar->codec_id, FF_COMPLIANCE_NORMAL) == 0) {
    return Failed(output->name_ + ": " + container + " cannot hold the parts' " +
                  avcodec_get_name(partVideo->codecpar->codec_id) + " video");
  }
  const AVStream* sourceVideo = source.videoStream();
  AVStream* video = avformat_new_stream(format, nullptr);
  if (video == nullptr || avcodec_parameters_copy(video->codecpar, partVideo->codecpar) < 0) {
    return OutOfMemory(output->name_);
  }
  // The tag that one container gives a codec may mean another in this one.
  video->codecpar->codec_tag = 0;
  video->time_base = sourceVideo->time_base;
  video->avg_frame_rate = sourceVideo->avg_frame_rate;
  video->sample_aspect_ratio = partVideo->sample_aspect_ratio;
  video->disposition = sourceVideo->disposition;
  av_dict_copy(&video->metadata, sourceVideo->metadata, 0);
  av_dict_set(&video->metadata, "encoder", nullptr, 0);
  if (!CopySideData(sourceVideo, video, true)) return OutOfMemory(output->name_);

  const AVFormatContext* from = source.format;
  output->videoIndex_ = source.videoIndex;
  output->streamMap_.assign(from->nb_streams, -1);
  for (unsigned i = 0; i < from->nb_streams; ++i) {
    output->timeBases_.push_back(from->streams[i]->time_base);
  }
  if (auto failure = AddCopiedStreams(from, source.videoIndex, source.leftOut, format,
                                      output->name_, container, &output->streamMap_,
                                      &output->subtitleConversions_, &output->notices_)) {
    return *std::move(failure);
  }
  output->streamMap_[source.videoIndex] = -1;
  if (!CopyFileTags(from, format)) return OutOfMemory(output->name_);

  if (auto failure = StartMuxedFile(format, temporary, from, source.videoIndex, output->streamMap_,
                                    output->name_, container)) {
    return *std::move(failure);
  }
  return output;
}

std::optional<Failure> JoinedOutput::Write(AVPacket* packet, AVRational timeBase, int stream) {
  packet->stream_index = stream;
  av_packet_rescale_ts(packet, timeBase, format_->streams[stream]->time_base);
  packet->pos = -1;
  // The source's own streams are copied as a run copies them, their
  // decoding times mended; the parts' video has its times from the join.
  if (stream != 0) {
    lastDts_.resize(format_->nb_streams, AV_NOPTS_VALUE);
    MendDecodingTime(format_, packet, &lastDts_[size_t(stream)]);
  }
  const int result = av_interleaved_write_frame(format_, packet);
  if (result < 0) return Fail("cannot write", result);
  return std::nullopt;
}

std::optional<Failure> JoinedOutput::WriteVideo(AVPacket* packet, AVRational timeBase) {
  av_packet_rescale_ts(packet, timeBase, format_->streams[0]->time_base);
  // A container that keeps no decoding times (Matroska) has its demuxer
  // guess them, and it leaves the first few of each part unknown. The
  // muxer's own guess only fits where the file begins: past a join, such
  // a packet is decoded right after the last one written.
  if (packet->dts == AV_NOPTS_VALUE && lastVideoDts_ != AV_NOPTS_VALUE &&
      packet->pts != AV_NOPTS_VALUE && lastVideoDts_ < packet->pts) {
    packet->dts = lastVideoDts_ + 1;
  }
  if (packet->dts != AV_NOPTS_VALUE) lastVideoDts_ = packet->dts;
  return Write(packet, format_->streams[0]->time_base, 0);
}

std::optional<Failure> JoinedOutput::WriteOther(AVPacket* packet) {
  const int index = packet->stream_index;
  if (index < 0 || index >= static_cast<int>(streamMap_.size()) || streamMap_[index] < 0) {
    return std::nullopt;
  }
  // Subtitles in another form than the source's are written as converted.
  if (const auto conversion = subtitleConversions_.find(index);
      conversion != subtitleConversions_.end()) {
    Result<Packet> converted = conversion->second->Convert(packet);
    if (!converted) return converted.failure();
    if (!*converted) return std::nullopt;
    return Write(converted->get(), timeBases_[index], streamMap_[index]);
  }
  return Write(packet, timeBases_[index], streamMap_[index]);
}

std::optional<Failure> JoinedOutput::Finish() {
  return FinishMuxedFile(format_, name_);
}

}  // namespace vasquil_cli
