// The pixel format and colour tags of what the tool writes: the input's
// where the encoder takes them, else the nearest the encoder does take, and
// tags that describe the frames written rather than the frames read.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

namespace vasquil_frames {

// A format that holds the input's pixels and their blends: a palette, one
// bit a pixel or two bits a channel cannot hold a blend's new colours, so
// those become grey or RGB (with alpha where `alphaUsed`).
AVPixelFormat HoldingFormat(AVPixelFormat input, bool alphaUsed);

// The encoder's pixel format: the holding format where the encoder takes
// it, else the nearest one it takes (keeping alpha where it can).
AVPixelFormat ChoosePixelFormat(const AVCodec* codec, AVPixelFormat input, bool alphaUsed);

struct ColourTags {
  AVColorRange range = AVCOL_RANGE_UNSPECIFIED;
  AVColorPrimaries primaries = AVCOL_PRI_UNSPECIFIED;
  AVColorTransferCharacteristic transfer = AVCOL_TRC_UNSPECIFIED;
  AVColorSpace matrix = AVCOL_SPC_UNSPECIFIED;
  AVChromaLocation location = AVCHROMA_LOC_UNSPECIFIED;

  static ColourTags Of(const AVCodecContext* context);
  static ColourTags Of(const AVFrame* frame);
  void ApplyTo(AVCodecContext* context) const;
  void ApplyTo(AVFrame* frame) const;
};

// The tags of frames in `output` made from frames in `input` tagged `tags`:
// primaries and transfer stay; RGB made YUV gets the BT.709 matrix (BT.601
// for full-range JPEG), YUV made RGB the RGB matrix; YUVJ formats are full
// range.
ColourTags OutputColourTags(const ColourTags& tags, AVPixelFormat input, AVPixelFormat output);

}  // namespace vasquil_frames
