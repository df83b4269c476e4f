#include "common/library_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>

#include "common/printable_text.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

namespace vasquil_cli {
namespace {

thread_local ReadingLog* demuxing = nullptr;
std::mutex lastWritingMutex;
std::string lastWriting;

enum class Side { kReading, kWriting, kOther };

// Which side of the run a logging context belongs to.
Side SideOf(void* context) {
  if (context == nullptr) return Side::kOther;
  const AVClass* kind = *static_cast<const AVClass**>(context);
  if (kind == avcodec_get_class()) {
    const auto* codec = static_cast<const AVCodecContext*>(context);
    if (codec->codec == nullptr) return Side::kOther;
    return av_codec_is_decoder(codec->codec) ? Side::kReading : Side::kWriting;
  }
  if (kind == avformat_get_class()) {
    return static_cast<const AVFormatContext*>(context)->iformat != nullptr ? Side::kReading
                                                                            : Side::kWriting;
  }
  // A codec's or format's private options (their own classes) log with the
  // private context; its category says which side it serves.
  if (kind != nullptr && kind->category == AV_CLASS_CATEGORY_DECODER) return Side::kReading;
  if (kind != nullptr && kind->category == AV_CLASS_CATEGORY_DEMUXER) return Side::kReading;
  if (kind != nullptr &&
      (kind->category == AV_CLASS_CATEGORY_ENCODER || kind->category == AV_CLASS_CATEGORY_MUXER)) {
    return Side::kWriting;
  }
  return Side::kOther;
}

// The decoder that logs through this context: the context itself, or the
// one that a helper's context (such as the image size check's) names as
// its parent.
const AVCodecContext* DecoderOf(void* context) {
  for (int depth = 0; context != nullptr && depth < 2; ++depth) {
    const AVClass* kind = *static_cast<const AVClass**>(context);
    if (kind == nullptr) return nullptr;
    if (kind == avcodec_get_class()) {
      const auto* codec = static_cast<const AVCodecContext*>(context);
      return codec->codec != nullptr && av_codec_is_decoder(codec->codec) ? codec : nullptr;
    }
    if (kind->parent_log_context_offset == 0) return nullptr;
    context =
        *reinterpret_cast<void**>(static_cast<uint8_t*>(context) + kind->parent_log_context_offset);
  }
  return nullptr;
}

bool IsDemuxer(void* context) {
  if (context == nullptr) return false;
  const AVClass* kind = *static_cast<const AVClass**>(context);
  if (kind == avformat_get_class())
    return static_cast<AVFormatContext*>(context)->iformat != nullptr;
  return kind != nullptr && kind->category == AV_CLASS_CATEGORY_DEMUXER;
}

void MarkDamaged(ReadingLog* watch, int64_t packet) {
  int64_t first = watch->firstDamagedPacket.load();
  while (packet < first && !watch->firstDamagedPacket.compare_exchange_weak(first, packet)) {
  }
}

// A decoder's complaint about the EXIF it reads beside the picture
// ("mjpeg: error decoding EXIF data"): the pixels may still decode whole,
// and the metadata is read again, and judged, when it is copied.
bool AboutExif(const char* format) {
  return std::strstr(format, "EXIF") != nullptr || std::strstr(format, "Exif") != nullptr;
}

void Keep(void* context, int level, const char* format, va_list arguments) {
  if (level > AV_LOG_ERROR) return;
  const Side side = SideOf(context);
  if (const AVCodecContext* decoder = DecoderOf(context);
      decoder != nullptr && decoder->opaque != nullptr) {
    if (AboutExif(format)) return;
    // Only the tool's own decoders carry an opaque value; the probe's do not.
    auto* watch = static_cast<ReadingLog*>(decoder->opaque);
    MarkDamaged(watch, decoder->reordered_opaque);
    // The libraries' size check says which size it refused; that makes a
    // clearer line than the decoder's own failure, which follows it.
    if (std::strncmp(format, "Picture size %ux%u ", 19) == 0) {
      va_list copy;
      va_copy(copy, arguments);
      const unsigned width = va_arg(copy, unsigned);
      const unsigned height = va_arg(copy, unsigned);
      va_end(copy);
      watch->refusedHeight = height;
      watch->refusedWidth = width;
    }
  } else if (demuxing != nullptr && IsDemuxer(context)) {
    MarkDamaged(demuxing, demuxing->nextPacket);
  }
  if (side == Side::kWriting) {
    char line[512];
    std::vsnprintf(line, sizeof line, format, arguments);
    // Called on the libraries' own threads, through C: nothing may throw
    // from here. Without memory for it, the last line is the one kept before.
    try {
      std::string text(line);
      while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
      std::string printable = Printable(text);
      std::lock_guard lock(lastWritingMutex);
      lastWriting.swap(printable);
    } catch (const std::bad_alloc&) {
    }
  }
}

}  // namespace

void CaptureLibraryLog() {
  av_log_set_callback(Keep);
}

ErrorStreamSilenced::ErrorStreamSilenced(bool silence) {
  if (!silence) return;
  std::fflush(stderr);
  const int nothing = open("/dev/null", O_WRONLY | O_CLOEXEC);
  saved_ = nothing >= 0 ? fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0) : -1;
  if (saved_ >= 0) dup2(nothing, STDERR_FILENO);
  if (nothing >= 0) close(nothing);
}

ErrorStreamSilenced::~ErrorStreamSilenced() {
  if (saved_ < 0) return;
  dup2(saved_, STDERR_FILENO);
  close(saved_);
}

DemuxerWatch::DemuxerWatch(ReadingLog* log) : previous_(demuxing) {
  demuxing = log;
}

DemuxerWatch::~DemuxerWatch() {
  demuxing = previous_;
}

std::string LastWritingError() {
  std::lock_guard lock(lastWritingMutex);
  return lastWriting;
}

Failure WritingFailure(const std::string& name, const std::string& what, int code) {
  std::string reason = AvErrorText(code);
  const std::string logged = LastWritingError();
  if (!logged.empty() && code != AVERROR(ENOSPC) && code != AVERROR(EIO)) reason = logged;
  return Failed(name + ": " + what + " (" + reason + ")");
}

}  // namespace vasquil_cli
