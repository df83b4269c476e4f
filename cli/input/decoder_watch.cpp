#include "input/decoder_watch.h"

#include <new>

namespace vasquil_cli {
namespace {

// A frame buffer whose release gives its bytes back to the budget.
struct BudgetedBytes {
  ReadingWatch* watch;
  int64_t bytes;
  AVBufferRef* buffer;
};

void ReleaseBudgeted(void* opaque, uint8_t*) {
  auto* held = static_cast<BudgetedBytes*>(opaque);
  held->watch->frameBytes -= held->bytes;
  av_buffer_unref(&held->buffer);
  delete held;
}

// The decoder's frames as libavcodec reserves them, but no more at once
// than the budget holds: however many threads decode, and whatever size
// the stream turns out to have, a frame past it is refused instead.
int GetBudgetedBuffer(AVCodecContext* decoder, AVFrame* frame, int flags) {
  const int result = avcodec_default_get_buffer2(decoder, frame, flags);
  auto* watch = static_cast<ReadingWatch*>(static_cast<ReadingLog*>(decoder->opaque));
  if (result < 0 || watch == nullptr || frame->buf[0] == nullptr) return result;
  int64_t bytes = 0;
  for (const AVBufferRef* buffer : frame->buf) bytes += buffer != nullptr ? buffer->size : 0;
  if (watch->frameBytes.fetch_add(bytes) + bytes > watch->frameByteLimit) {
    watch->frameBytes -= bytes;
    watch->overFrameBytes = true;
    av_frame_unref(frame);
    return AVERROR(ENOMEM);
  }
  // Called from libavcodec's threads: nothing may throw through it.
  auto* held = new (std::nothrow) BudgetedBytes{watch, bytes, frame->buf[0]};
  if (held == nullptr) {
    watch->frameBytes -= bytes;
    av_frame_unref(frame);
    return AVERROR(ENOMEM);
  }
  frame->buf[0] =
      av_buffer_create(held->buffer->data, held->buffer->size, ReleaseBudgeted, held, 0);
  if (frame->buf[0] == nullptr) {
    frame->buf[0] = held->buffer;
    watch->frameBytes -= bytes;
    delete held;
    av_frame_unref(frame);
    return AVERROR(ENOMEM);
  }
  return 0;
}

}  // namespace

void WatchDecoder(AVCodecContext* decoder, ReadingWatch* watch) {
  // The log finds its ReadingLog there, and the budget its watch.
  decoder->opaque = static_cast<ReadingLog*>(watch);
  decoder->get_buffer2 = GetBudgetedBuffer;
#if LIBAVCODEC_VERSION_MAJOR < 60
  // GetBudgetedBuffer may be called from every frame thread at once. Unless
  // told so, libavcodec 59 takes any get_buffer2 of the caller's own for one
  // that may not be: it hands each call to the thread that sends the
  // packets, and keeps the frames its threads let go of until that thread
  // sends again, so that its pool holds about half as many frames again.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  decoder->thread_safe_callbacks = 1;
#pragma GCC diagnostic pop
#endif
}

}  // namespace vasquil_cli
