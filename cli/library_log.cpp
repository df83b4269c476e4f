/*
 * Stands in for libav's log callback and sorts each error by the side of the run that logged it.
 * Reading errors are only counted, the last writing error is kept as text, and a refused picture
 * size is taken from the message's own arguments. The libraries may log from their own threads, so
 * the numbers are atomic and the text sits behind a mutex. CaptureLibraryLog has to run before the
 * library calls whose errors are wanted.
 */
#include "library_log.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "printable_text.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

namespace vasquil_cli {
namespace {

std::atomic<int64_t> readingErrors{0};
std::atomic<int64_t> refusedWidth{0}, refusedHeight{0};
std::mutex lastWritingMutex;
std::string lastWriting;

enum class Side { kReading, kWriting, kOther };

// Which side of the run a logging context belongs to.
Side SideOf(void* context) {
  if (context == nullptr) return Side::kOther;
  // A libav logging context begins with a pointer to its AVClass, so this first field can be read
  // before the type is known.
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

void Keep(void* context, int level, const char* format, va_list arguments) {
  // Higher levels are less serious, so warnings and chatter end here.
  if (level > AV_LOG_ERROR) return;
  // The libraries' size check says which size it refused; that makes a
  // clearer line than the decoder's own failure.
  if (std::strncmp(format, "Picture size %ux%u ", 19) == 0) {
    // Reading arguments uses a va_list up, and vsnprintf below may need the same list from its
    // start.
    va_list copy;
    va_copy(copy, arguments);
    const unsigned width = va_arg(copy, unsigned);
    const unsigned height = va_arg(copy, unsigned);
    va_end(copy);
    // The height goes first because RefusedPictureSize takes a width other than 0 as the sign that
    // a size is there.
    refusedHeight = height;
    refusedWidth = width;
  }
  const Side side = SideOf(context);
  if (side == Side::kReading) {
    ++readingErrors;
  } else if (side == Side::kWriting) {
    char line[512];
    std::vsnprintf(line, sizeof line, format, arguments);
    std::string text(line);
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    std::lock_guard lock(lastWritingMutex);
    lastWriting = Printable(text);
  }
}

}  // namespace

void CaptureLibraryLog() {
  av_log_set_callback(Keep);
}

bool RefusedPictureSize(int64_t* width, int64_t* height) {
  *width = refusedWidth.exchange(0);
  *height = refusedHeight.load();
  // The exchange has set the width back to 0, so a refusal is reported once.
  return *width != 0;
}

int64_t ReadingErrorCount() {
  return readingErrors.load();
}

std::string LastWritingError() {
  std::lock_guard lock(lastWritingMutex);
  return lastWriting;
}

}  // namespace vasquil_cli
