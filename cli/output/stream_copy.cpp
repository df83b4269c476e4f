/*
 * Carries what is not re-encoded from the input to the output: streams, side data, tags, chapters
 * and packet times. AddCopiedStreams decides for each input stream whether it is copied, converted
 * to text subtitles, left out with a notice, or a reason to fail, and records the output index in
 * the stream map. RefusedStreamText later reads that map to tie a logged codec name to a stream.
 * MendDecodingTime works on single packets and keeps its state in the caller's lastDts. The
 * functions that add to the output context leave partial results in it when they fail, for its
 * owner to free.
 */
#include "output/stream_copy.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <iterator>

#include "common/printable_text.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/display.h>
}

namespace vasquil_cli {
namespace {

// Stream properties of the picture that a new encoding must carry along.
constexpr AVPacketSideDataType kPictureSideData[] = {
    AV_PKT_DATA_DISPLAYMATRIX, AV_PKT_DATA_STEREO3D, AV_PKT_DATA_MASTERING_DISPLAY_METADATA,
    AV_PKT_DATA_CONTENT_LIGHT_LEVEL, AV_PKT_DATA_SPHERICAL};

std::string CannotHoldText(const AVCodecParameters* parameters, unsigned index,
                           const std::string& name, const std::string& container) {
  return name + ": " + container + " cannot hold the " + avcodec_get_name(parameters->codec_id) +
         " " + StreamKind(parameters->codec_type) + " of stream " + std::to_string(index);
}

// Names are compared whole against the muxer's own name. UnheldRotationNotice uses the same list
// for the containers whose rotation needs no notice, so a change here affects both.
bool WritesTimecodeTrack(const AVOutputFormat* format) {
  for (const char* name : {"mov", "mp4", "ipod", "ismv", "psp", "3gp", "3g2", "f4v"}) {
    if (std::strcmp(format->name, name) == 0) return true;
  }
  return false;
}

// Whether the container takes the stream's codec. Attachments are files
// rather than codecs: Matroska holds any that carries its file name, though
// its table of codecs lists none of them.
bool Holds(const AVOutputFormat* format, const AVCodecParameters* parameters,
           const AVDictionary* metadata) {
  if (parameters->codec_type == AVMEDIA_TYPE_ATTACHMENT) {
    return std::strcmp(format->name, "matroska") == 0 &&
           av_dict_get(metadata, "filename", nullptr, 0) != nullptr;
  }
  // A negative answer means libavformat cannot tell; it counts as holding the codec, and only a
  // definite 0 is a no.
  return avformat_query_codec(format, parameters->codec_id, FF_COMPLIANCE_NORMAL) != 0;
}

}  // namespace

std::string StreamKind(AVMediaType type) {
  switch (type) {
    case AVMEDIA_TYPE_AUDIO:
      return "sound";
    case AVMEDIA_TYPE_SUBTITLE:
      return "subtitles";
    case AVMEDIA_TYPE_ATTACHMENT:
      return "attachment";
    case AVMEDIA_TYPE_VIDEO:
      return "video";
    default:
      return "data";
  }
}

// The two flags filter independently: without withRotation the display matrix is skipped even
// though it is in the picture list. The new stream owns each copied buffer; false means out of
// memory, with the earlier entries already added.
bool CopySideData(const AVStream* from, AVStream* to, bool pictureOnly, bool withRotation) {
  for (int i = 0; i < from->nb_side_data; ++i) {
    const AVPacketSideData& data = from->side_data[i];
    if (!withRotation && data.type == AV_PKT_DATA_DISPLAYMATRIX) continue;
    if (pictureOnly && std::find(std::begin(kPictureSideData), std::end(kPictureSideData),
                                 data.type) == std::end(kPictureSideData)) {
      continue;
    }
    uint8_t* copy = av_stream_new_side_data(to, data.type, data.size);
    if (copy == nullptr) return false;
    std::memcpy(copy, data.data, data.size);
  }
  return true;
}

bool CopyFileTags(const AVFormatContext* from, AVFormatContext* to) {
  if (av_dict_copy(&to->metadata, from->metadata, 0) < 0) return false;
  // A null value deletes the entry, so the output does not claim to be written by the software
  // that made the input.
  av_dict_set(&to->metadata, "encoder", nullptr, 0);
  if (from->nb_chapters == 0) return true;
  // The array replaces to->chapters, so the output must have no chapters before this call.
  to->chapters = static_cast<AVChapter**>(av_calloc(from->nb_chapters, sizeof(AVChapter*)));
  if (to->chapters == nullptr) return false;
  for (unsigned i = 0; i < from->nb_chapters; ++i) {
    const AVChapter* chapter = from->chapters[i];
    auto* copy = static_cast<AVChapter*>(av_mallocz(sizeof(AVChapter)));
    if (copy == nullptr) return false;
    copy->id = chapter->id;
    copy->time_base = chapter->time_base;
    copy->start = chapter->start;
    copy->end = chapter->end;
    // The chapter is counted as soon as it is stored and before its tags are copied, so that if
    // the tags fail, freeing the context still finds and frees it.
    to->chapters[to->nb_chapters++] = copy;
    if (av_dict_copy(&copy->metadata, chapter->metadata, 0) < 0) return false;
  }
  return true;
}

namespace {

// A copy of `stream` added to `to`, with its timing, tags and side data;
// null when out of memory.
AVStream* CopyStream(const AVStream* stream, AVFormatContext* to) {
  AVStream* copy = avformat_new_stream(to, nullptr);
  if (copy == nullptr || avcodec_parameters_copy(copy->codecpar, stream->codecpar) < 0) {
    return nullptr;
  }
  // The input's tag belongs to its own container and may be invalid in the new one; 0 lets the
  // muxer choose.
  copy->codecpar->codec_tag = 0;
  copy->time_base = stream->time_base;
  copy->disposition = stream->disposition;
  copy->sample_aspect_ratio = stream->sample_aspect_ratio;
  copy->avg_frame_rate = stream->avg_frame_rate;
  copy->r_frame_rate = stream->r_frame_rate;
  // An attachment has no packets: its file is the extradata, named by
  // the filename and mimetype tags copied here.
  if (av_dict_copy(&copy->metadata, stream->metadata, 0) < 0) return nullptr;
  return CopySideData(stream, copy, false) ? copy : nullptr;
}

// The line for a data track that libavformat reads but no muxer writes,
// such as a QuickTime timecode track; empty where the QuickTime muxers
// write the timecode again from the tag it leaves on the streams.
std::string UnwrittenTrackNotice(const AVStream* stream, unsigned index,
                                 const AVOutputFormat* format, const std::string& name,
                                 const std::string& container) {
  const AVCodecParameters* parameters = stream->codecpar;
  // A timecode tag silences the notice only for the QuickTime family: the same track going to
  // Matroska is still reported. Streams other than data get an empty text too, and the caller then
  // skips them without a word.
  if (parameters->codec_type != AVMEDIA_TYPE_DATA ||
      (WritesTimecodeTrack(format) &&
       av_dict_get(stream->metadata, "timecode", nullptr, 0) != nullptr)) {
    return "";
  }
  char fourcc[AV_FOURCC_MAX_STRING_SIZE] = {};
  av_fourcc_make_string(fourcc, parameters->codec_tag);
  return name + ": " + container + " cannot hold the " + Printable(fourcc) + " data of stream " +
         std::to_string(index) + "; left out";
}

}  // namespace

// `streamMap` is indexed by input stream without a check, so it needs an entry for each one.
// Entries of streams that are not copied are left untouched; RefusedStreamText reads a negative
// entry as not copied, so they should start below zero. On failure, streams added before the
// failing one remain in `to`.
std::optional<Failure> AddCopiedStreams(const AVFormatContext* from, int videoIndex,
                                        const std::vector<bool>& leftOut, AVFormatContext* to,
                                        const std::string& name, const std::string& container,
                                        std::vector<int>* streamMap,
                                        SubtitleConversions* conversions,
                                        std::vector<std::string>* notices) {
  const AVOutputFormat* format = to->oformat;
  for (unsigned i = 0; i < from->nb_streams; ++i) {
    const AVStream* stream = from->streams[i];
    // `leftOut` may be shorter than the stream list; streams past its end count as wanted.
    if (static_cast<int>(i) == videoIndex || (i < leftOut.size() && leftOut[i])) continue;
    const AVCodecParameters* parameters = stream->codecpar;
    if (parameters->codec_type == AVMEDIA_TYPE_UNKNOWN) continue;
    if (parameters->codec_id == AV_CODEC_ID_NONE) {
      std::string notice = UnwrittenTrackNotice(stream, i, format, name, container);
      if (!notice.empty()) notices->push_back(std::move(notice));
      continue;
    }
    const bool holds = Holds(format, parameters, stream->metadata);
    // What happens to an unheld stream depends on its kind: data is dropped with a notice,
    // subtitles are converted or else dropped with a notice, and the rest, such as sound, end the
    // run instead of vanishing from the output.
    if (!holds && parameters->codec_type == AVMEDIA_TYPE_DATA) {
      notices->push_back(CannotHoldText(parameters, i, name, container) + "; left out");
      continue;
    }
    // Subtitles the container cannot hold as they are: in a text form it
    // holds, or else left out.
    const AVCodecID form = !holds && parameters->codec_type == AVMEDIA_TYPE_SUBTITLE
                               ? TextFormFor(format, parameters)
                               : AV_CODEC_ID_NONE;
    if (!holds && parameters->codec_type == AVMEDIA_TYPE_SUBTITLE && form == AV_CODEC_ID_NONE) {
      notices->push_back(CannotHoldText(parameters, i, name, container) + "; left out");
      continue;
    }
    if (!holds && form == AV_CODEC_ID_NONE) {
      const AVOutputFormat* matroska = av_guess_format("matroska", nullptr, nullptr);
      // When the output is already Matroska the advice to use .mkv would be useless, so it is
      // given only for another container that Matroska can stand in for.
      const bool mkvHolds = matroska != nullptr && matroska != format &&
                            Holds(matroska, parameters, stream->metadata);
      return Failed(CannotHoldText(parameters, i, name, container) +
                    (mkvHolds ? "; use .mkv" : ""));
    }
    AVStream* copy = CopyStream(stream, to);
    if (copy == nullptr) return OutOfMemory(name);
    if (form != AV_CODEC_ID_NONE) {
      auto conversion = SubtitleConversion::Open(stream, form, copy, name);
      if (!conversion) return conversion.failure();
      (*conversions)[static_cast<int>(i)] = conversion.take();
      notices->push_back(CannotHoldText(parameters, i, name, container) + "; written as " +
                         avcodec_get_name(form));
    }
    (*streamMap)[i] = copy->index;
  }
  return std::nullopt;
}

// Looks for each copied stream's codec name in the muxer's logged text and blames the first
// stream, in input order, whose name occurs there. An empty result means that no copied stream
// could be tied to the log.
std::string RefusedStreamText(const AVFormatContext* from, int videoIndex,
                              const std::vector<int>& streamMap, const std::string& logged,
                              const std::string& name, const std::string& container) {
  for (unsigned i = 0; i < from->nb_streams; ++i) {
    const AVCodecParameters* parameters = from->streams[i]->codecpar;
    if (streamMap[i] < 0 || static_cast<int>(i) == videoIndex) continue;
    if (logged.find(avcodec_get_name(parameters->codec_id)) != std::string::npos) {
      return CannotHoldText(parameters, i, name, container) + "; use .mkv";
    }
  }
  return "";
}

// `lastDts` belongs to one output stream and starts as AV_NOPTS_VALUE; it must be in the same time
// base as the packet. Packets of one stream have to pass through here in writing order, since each
// one sets the lower limit for the next.
void MendDecodingTime(const AVFormatContext* to, AVPacket* packet, int64_t* lastDts) {
  if (to->oformat->flags & AVFMT_NOTIMESTAMPS) return;
  const AVMediaType type = to->streams[packet->stream_index]->codecpar->codec_type;
  if (packet->dts != AV_NOPTS_VALUE && packet->pts != AV_NOPTS_VALUE && packet->dts > packet->pts) {
    // The middle of the three: what ffmpeg takes as its guess.
    const int64_t next = *lastDts == AV_NOPTS_VALUE ? packet->pts : *lastDts + 1;
    // With pts 12, dts 15 and a last dts of 10, next is 11 and both become 12; with a last dts of
    // 13, next is 14 and both become 14. Without a last dts, next equals pts and both take the
    // pts.
    packet->pts = packet->dts = std::max(std::min(packet->pts, packet->dts),
                                         std::min(std::max(packet->pts, packet->dts), next));
  }
  if ((type == AVMEDIA_TYPE_AUDIO || type == AVMEDIA_TYPE_VIDEO || type == AVMEDIA_TYPE_SUBTITLE) &&
      packet->dts != AV_NOPTS_VALUE && *lastDts != AV_NOPTS_VALUE) {
    // After a last dts of 10 the least allowed is 11, or 10 where the muxer accepts equal times. A
    // packet with dts 9 and pts 9 moves to 11 and 11, while one with dts 9 and pts 20 only has its
    // dts raised.
    const int64_t least = *lastDts + !(to->oformat->flags & AVFMT_TS_NONSTRICT);
    if (packet->dts < least) {
      // An unset pts is the smallest 64-bit value, so it fails this comparison and stays unset.
      if (packet->pts >= packet->dts) packet->pts = std::max(packet->pts, least);
      packet->dts = least;
    }
  }
  if (packet->dts != AV_NOPTS_VALUE) *lastDts = packet->dts;
}

std::string UnheldRotationNotice(const AVStream* video, const AVOutputFormat* format,
                                 const std::string& name, const std::string& container) {
  size_t size = 0;
  const auto* matrix = reinterpret_cast<const int32_t*>(
      av_stream_get_side_data(video, AV_PKT_DATA_DISPLAYMATRIX, &size));
  // A missing or too short matrix means there is no rotation to lose.
  if (matrix == nullptr || size < 9 * sizeof(int32_t) || WritesTimecodeTrack(format)) return "";
  // The display matrix is fixed point: 1 is 1 << 16 in the first two columns and 1 << 30 in the
  // last. A matrix equal to this turns nothing, so leaving it out needs no notice.
  static constexpr int32_t kIdentity[9] = {1 << 16, 0, 0, 0, 1 << 16, 0, 0, 0, 1 << 30};
  if (std::equal(matrix, matrix + 9, kIdentity)) return "";
  // In degrees as ffprobe shows the matrix: counter-clockwise.
  const double angle = av_display_rotation_get(matrix);
  // A quarter turn clockwise reads as "-90 degrees"; an angle that cannot be computed is NaN,
  // which must be caught before lround.
  const std::string turn =
      std::isnan(angle) ? "a flip" : std::to_string(std::lround(angle)) + " degrees";
  return name + ": " + container + " cannot hold the video's rotation (" + turn + "); left out";
}

}  // namespace vasquil_cli
