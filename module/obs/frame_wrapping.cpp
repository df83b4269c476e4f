/*
 * Describes an OBS frame in ffmpeg's terms without touching a sample. WrapFrame looks up the pixel
 * format first, because its descriptor decides what follows: whether a matrix and range apply, and
 * how tall the chroma planes are. The matrix has to be found by comparison, since the frame
 * carries computed coefficients and not the name of a colour space. MatrixOf also serves
 * PackedYuva, whose packed format has no entry in the lookup.
 */
#include "frame_wrapping.h"

#include <cmath>

extern "C" {
#include <libavutil/pixdesc.h>
}

namespace vasquil_obs {

AVPixelFormat PixelFormatOf(video_format format) {
  switch (format) {
    case VIDEO_FORMAT_I420:
      return AV_PIX_FMT_YUV420P;
    case VIDEO_FORMAT_NV12:
      return AV_PIX_FMT_NV12;
    case VIDEO_FORMAT_YVYU:
      return AV_PIX_FMT_YVYU422;
    case VIDEO_FORMAT_YUY2:
      return AV_PIX_FMT_YUYV422;
    case VIDEO_FORMAT_UYVY:
      return AV_PIX_FMT_UYVY422;
    case VIDEO_FORMAT_RGBA:
      return AV_PIX_FMT_RGBA;
    case VIDEO_FORMAT_BGRA:
      return AV_PIX_FMT_BGRA;
    case VIDEO_FORMAT_BGRX:
      // The fourth byte is padding here, so the format without alpha is chosen, unlike for BGRA.
      return AV_PIX_FMT_BGR0;
    case VIDEO_FORMAT_Y800:
      return AV_PIX_FMT_GRAY8;
    case VIDEO_FORMAT_I444:
      return AV_PIX_FMT_YUV444P;
    case VIDEO_FORMAT_BGR3:
      return AV_PIX_FMT_BGR24;
    case VIDEO_FORMAT_I422:
      return AV_PIX_FMT_YUV422P;
    case VIDEO_FORMAT_I40A:
      return AV_PIX_FMT_YUVA420P;
    case VIDEO_FORMAT_I42A:
      return AV_PIX_FMT_YUVA422P;
    case VIDEO_FORMAT_YUVA:
      return AV_PIX_FMT_YUVA444P;
    case VIDEO_FORMAT_I010:
      return AV_PIX_FMT_YUV420P10LE;
    case VIDEO_FORMAT_P010:
      return AV_PIX_FMT_P010LE;
    case VIDEO_FORMAT_I210:
      return AV_PIX_FMT_YUV422P10LE;
    case VIDEO_FORMAT_I412:
      return AV_PIX_FMT_YUV444P12LE;
    case VIDEO_FORMAT_YA2L:
      return AV_PIX_FMT_YUVA444P12LE;
    // Packed 4:4:4 with alpha at 8 bits has no ffmpeg layout (packed_yuva.h).
    case VIDEO_FORMAT_AYUV:
    case VIDEO_FORMAT_NONE:
      break;
  }
  return AV_PIX_FMT_NONE;
}

namespace {

struct KnownMatrix {
  video_colorspace obsSpace;
  AVColorSpace matrix;
};

// BT.2100's PQ and HLG share BT.2020's coefficients, and sRGB BT.709's.
constexpr KnownMatrix kKnownMatrices[] = {
    {VIDEO_CS_709, AVCOL_SPC_BT709},
    {VIDEO_CS_601, AVCOL_SPC_SMPTE170M},
    {VIDEO_CS_2100_PQ, AVCOL_SPC_BT2020_NCL},
};

// One coefficient out of tolerance rejects the matrix. The tolerance absorbs float rounding: a
// difference of 0.00005 passes, one of 0.0002 does not.
bool SameMatrix(const float* a, const float* b) {
  for (int i = 0; i < 16; ++i) {
    if (std::fabs(a[i] - b[i]) > 1e-4f) return false;
  }
  return true;
}

}  // namespace

AVColorSpace MatrixOf(const obs_source_frame& frame) {
  const video_range_type range = frame.full_range ? VIDEO_RANGE_FULL : VIDEO_RANGE_PARTIAL;
  for (const KnownMatrix& known : kKnownMatrices) {
    float matrix[16], lowest[3], highest[3];
    // The range and format go into the computation because they change the coefficients too. The
    // lowest and highest values are outputs the call fills in; they play no part in the match.
    if (video_format_get_parameters_for_format(known.obsSpace, range, frame.format, matrix, lowest,
                                               highest) &&
        SameMatrix(matrix, frame.color_matrix)) {
      return known.matrix;
    }
  }
  return AVCOL_SPC_UNSPECIFIED;
}

bool WrapFrame(const obs_source_frame& frame, AVFrame* wrapper) {
  const AVPixelFormat format = PixelFormatOf(frame.format);
  const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(format);
  // The descriptor of AV_PIX_FMT_NONE is null, so a format without a mapping is refused here,
  // before the descriptor is read.
  if (descriptor == nullptr || frame.width == 0 || frame.height == 0) return false;
  wrapper->format = format;
  wrapper->width = static_cast<int>(frame.width);
  wrapper->height = static_cast<int>(frame.height);
  // The component count sorts out grey, which lacks the RGB flag as YUV does but has a single
  // component.
  const bool yuv = !(descriptor->flags & AV_PIX_FMT_FLAG_RGB) && descriptor->nb_components >= 3;
  // RGB and grey frames carry no matrix or range, as decoded ones do not.
  wrapper->colorspace = yuv ? MatrixOf(frame) : AVCOL_SPC_UNSPECIFIED;
  wrapper->color_range = !yuv               ? AVCOL_RANGE_UNSPECIFIED
                         : frame.full_range ? AVCOL_RANGE_JPEG
                                            : AVCOL_RANGE_MPEG;
  const int planes = av_pix_fmt_count_planes(format);
  // The wrapper is reused from frame to frame: without this, an NV12 frame after an I420 one would
  // keep the old third plane's pointer.
  for (int plane = 0; plane < AV_NUM_DATA_POINTERS; ++plane) {
    wrapper->data[plane] = nullptr;
    wrapper->linesize[plane] = 0;
  }
  for (int plane = 0; plane < planes; ++plane) {
    // After this return the wrapper is only partly filled, so it must not be used when the result
    // is false.
    if (frame.data[plane] == nullptr || frame.linesize[plane] == 0) return false;
    uint8_t* data = frame.data[plane];
    int linesize = static_cast<int>(frame.linesize[plane]);
    if (frame.flip) {
      const bool chroma = plane == 1 || plane == 2;
      const int rows =
          chroma ? AV_CEIL_RSHIFT(wrapper->height, descriptor->log2_chroma_h) : wrapper->height;
      // Starts at the last row and steps backwards. The chroma row count rounds up: a 4:2:0 frame
      // 5 rows high has 3 chroma rows, so its chroma starts 2 line sizes in.
      data += static_cast<ptrdiff_t>(rows - 1) * linesize;
      linesize = -linesize;
    }
    wrapper->data[plane] = data;
    wrapper->linesize[plane] = linesize;
  }
  return true;
}

}  // namespace vasquil_obs
