#include "frames/zimg_conversion.h"

#include <emmintrin.h>
#include <zimg.h>

#include <algorithm>
#include <cstring>
#include <optional>

extern "C" {
#include <libavutil/mem.h>
#include <libavutil/pixdesc.h>
}

#include "frames/pixel_conversion.h"
#include "frames/yuv_layout.h"

namespace vasquil_frames {
namespace {

// Chroma is resampled with a bicubic filter, as swscale did before: of
// zimg's filters it brings the written frame closest to the module's own
// pixels where they blend (a bilinear one blurs the blends' colour a
// little more, at a little less cost).
constexpr zimg_resample_filter_e kChromaFilter = ZIMG_RESIZE_BICUBIC;

// zimg picks its kernels by the processor, and kernels of different
// instruction sets round differently. Held to AVX2 (with the FMA that comes
// with it, and F16C, which every processor with AVX2 has) wherever the
// processor has it, else to SSE2, which every x86-64 processor has, a frame
// gives the same bits on every machine of either kind: parts of a film
// cleaned on several machines join into the picture one run would give.
// Beyond AVX2, zimg's kernels win nothing measurable on these conversions.
zimg_cpu_type_e ReproducibleCpu() {
#if defined(__x86_64__) || defined(__i386__)
  static const zimg_cpu_type_e cpu = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma")
                                         ? ZIMG_CPU_X86_AVX2
                                         : ZIMG_CPU_X86_SSE2;
  return cpu;
#else
  return ZIMG_CPU_NONE;
#endif
}

// zimg's buffers start and step on 32 bytes; ours on 64 as ffmpeg's do.
constexpr size_t kAlignment = 64;
// Rows of margin around a span converted back, in units of the chroma
// rows: more than the chroma filter reaches, so that the span's samples
// come out as they would from the whole frame.
constexpr int kMarginChromaRows = 8;

struct AvFree {
  void operator()(void* memory) const { av_free(memory); }
};
using Buffer = std::unique_ptr<uint8_t, AvFree>;

size_t Aligned(size_t bytes) {
  return (bytes + kAlignment - 1) / kAlignment * kAlignment;
}

bool IsAligned(const void* address, ptrdiff_t stride) {
  return reinterpret_cast<uintptr_t>(address) % 32 == 0 && stride % 32 == 0;
}

zimg_matrix_coefficients_e MatrixOf(AVColorSpace space) {
  // The matrices swscale knows, and BT.601 for the rest, as before.
  switch (space) {
    case AVCOL_SPC_BT709:
      return ZIMG_MATRIX_BT709;
    case AVCOL_SPC_FCC:
      return ZIMG_MATRIX_FCC;
    case AVCOL_SPC_SMPTE240M:
      return ZIMG_MATRIX_ST240_M;
    case AVCOL_SPC_BT2020_NCL:
    case AVCOL_SPC_BT2020_CL:
      return ZIMG_MATRIX_BT2020_NCL;
    default:
      return ZIMG_MATRIX_BT470_BG;
  }
}

zimg_chroma_location_e SitingOf(AVChromaLocation location) {
  switch (location) {
    case AVCHROMA_LOC_LEFT:
      return ZIMG_CHROMA_LEFT;
    case AVCHROMA_LOC_TOPLEFT:
      return ZIMG_CHROMA_TOP_LEFT;
    case AVCHROMA_LOC_TOP:
      return ZIMG_CHROMA_TOP;
    case AVCHROMA_LOC_BOTTOMLEFT:
      return ZIMG_CHROMA_BOTTOM_LEFT;
    case AVCHROMA_LOC_BOTTOM:
      return ZIMG_CHROMA_BOTTOM;
    default:
      // Untagged chroma sits between its pixels, as swscale places it.
      return ZIMG_CHROMA_CENTER;
  }
}

// What one graph converts: the frame's layout and tags, and the rows it
// covers (all of them for the way in).
struct GraphKey {
  int format = AV_PIX_FMT_NONE;
  int width = 0, height = 0;
  zimg_matrix_coefficients_e matrix = ZIMG_MATRIX_UNSPECIFIED;
  zimg_pixel_range_e range = ZIMG_RANGE_LIMITED;
  zimg_chroma_location_e siting = ZIMG_CHROMA_LEFT;
  bool operator==(const GraphKey&) const = default;
};

GraphKey KeyOf(const AVFrame* frame, int height) {
  const auto format = static_cast<AVPixelFormat>(frame->format);
  const bool full = IsJpegRange(format) || frame->color_range == AVCOL_RANGE_JPEG;
  return {frame->format,
          frame->width,
          height,
          MatrixOf(frame->colorspace),
          full ? ZIMG_RANGE_FULL : ZIMG_RANGE_LIMITED,
          SitingOf(frame->chroma_location)};
}

}  // namespace

// A built graph, its scratch memory and the ring of rows on its RGB side
// (and on its YUV side where the frame's planes are not read or written in
// place).
struct ZimgConversion::Graph {
  GraphKey key;
  YuvLayout layout;
  // The picture zimg sees: the frame's size made a whole number of chroma
  // samples, the last column and row repeated.
  unsigned width = 0, height = 0;
  zimg_filter_graph* graph = nullptr;
  Buffer scratch;
  unsigned rgbMask = 0, yuvMask = 0;
  Buffer rgb, yuv;
  ptrdiff_t rgbStride = 0, yuvStride[3] = {0, 0, 0};
  uint8_t* yuvPlane[3] = {nullptr, nullptr, nullptr};

  ~Graph() { zimg_filter_graph_free(graph); }

  bool Build(const GraphKey& wanted, bool toRgb);
  const uint8_t* RgbRow(int channel, unsigned row) const {
    return rgb.get() + ptrdiff_t(channel) * rgbStride * (rgbMask + 1) +
           ptrdiff_t(row & rgbMask) * rgbStride;
  }
  uint8_t* RgbRow(int channel, unsigned row) {
    return const_cast<uint8_t*>(static_cast<const Graph*>(this)->RgbRow(channel, row));
  }
  uint8_t* YuvRow(int component, unsigned row) {
    return yuvPlane[component] + ptrdiff_t(row & yuvMask) * yuvStride[component];
  }
};

bool ZimgConversion::Graph::Build(const GraphKey& wanted, bool toRgb) {
  zimg_filter_graph_free(graph);
  graph = nullptr;
  key = wanted;
  const auto found = YuvLayoutOf(static_cast<AVPixelFormat>(wanted.format));
  if (!found) return false;
  layout = *found;
  const unsigned unitWidth = 1u << layout.log2ChromaWidth;
  const unsigned unitHeight = 1u << layout.log2ChromaHeight;
  width = (unsigned(wanted.width) + unitWidth - 1) & ~(unitWidth - 1);
  height = (unsigned(wanted.height) + unitHeight - 1) & ~(unitHeight - 1);

  zimg_image_format yuvFormat, rgbFormat;
  zimg_image_format_default(&yuvFormat, ZIMG_API_VERSION);
  zimg_image_format_default(&rgbFormat, ZIMG_API_VERSION);
  yuvFormat.width = rgbFormat.width = width;
  yuvFormat.height = rgbFormat.height = height;
  yuvFormat.pixel_type = layout.bytes == 1 ? ZIMG_PIXEL_BYTE : ZIMG_PIXEL_WORD;
  yuvFormat.subsample_w = unsigned(layout.log2ChromaWidth);
  yuvFormat.subsample_h = unsigned(layout.log2ChromaHeight);
  yuvFormat.color_family = ZIMG_COLOR_YUV;
  yuvFormat.matrix_coefficients = wanted.matrix;
  yuvFormat.depth = unsigned(layout.depth);
  yuvFormat.pixel_range = wanted.range;
  yuvFormat.chroma_location = wanted.siting;
  rgbFormat.pixel_type = ZIMG_PIXEL_BYTE;
  rgbFormat.color_family = ZIMG_COLOR_RGB;
  rgbFormat.matrix_coefficients = ZIMG_MATRIX_RGB;
  rgbFormat.depth = 8;
  rgbFormat.pixel_range = ZIMG_RANGE_FULL;
  // Transfer and primaries stay unspecified on both sides: a matrix and a
  // range are all that changes, never the light.
  zimg_graph_builder_params params;
  zimg_graph_builder_params_default(&params, ZIMG_API_VERSION);
  params.resample_filter_uv = kChromaFilter;
  params.dither_type = ZIMG_DITHER_NONE;
  params.cpu_type = ReproducibleCpu();
  graph = toRgb ? zimg_filter_graph_build(&yuvFormat, &rgbFormat, &params)
                : zimg_filter_graph_build(&rgbFormat, &yuvFormat, &params);
  if (graph == nullptr) return false;

  size_t scratchBytes = 0;
  unsigned rgbLines = 0, yuvLines = 0;
  if (zimg_filter_graph_get_tmp_size(graph, &scratchBytes) != ZIMG_ERROR_SUCCESS ||
      (toRgb ? zimg_filter_graph_get_output_buffering(graph, &rgbLines)
             : zimg_filter_graph_get_input_buffering(graph, &rgbLines)) != ZIMG_ERROR_SUCCESS ||
      (toRgb ? zimg_filter_graph_get_input_buffering(graph, &yuvLines)
             : zimg_filter_graph_get_output_buffering(graph, &yuvLines)) != ZIMG_ERROR_SUCCESS) {
    return false;
  }
  scratch.reset(static_cast<uint8_t*>(av_malloc(std::max<size_t>(scratchBytes, 1))));
  rgbMask = std::min(zimg_select_buffer_mask(rgbLines), zimg_select_buffer_mask(height));
  rgbStride = ptrdiff_t(Aligned(width));
  rgb.reset(static_cast<uint8_t*>(av_malloc(size_t(rgbStride) * 3 * (rgbMask + 1))));
  // The YUV side's ring, used where the frame's planes are not used in place.
  yuvMask = std::min(zimg_select_buffer_mask(yuvLines), zimg_select_buffer_mask(height));
  size_t yuvBytes = 0;
  for (int c = 0; c < 3; ++c) {
    const unsigned across = c == 0 ? width : width >> layout.log2ChromaWidth;
    yuvStride[c] = ptrdiff_t(Aligned(size_t(across) * unsigned(layout.bytes)));
    yuvBytes += size_t(yuvStride[c]) * (yuvMask + 1);
  }
  yuv.reset(static_cast<uint8_t*>(av_malloc(yuvBytes)));
  if (!scratch || !rgb || !yuv) return false;
  uint8_t* at = yuv.get();
  for (int c = 0; c < 3; ++c) {
    yuvPlane[c] = at;
    at += size_t(yuvStride[c]) * (yuvMask + 1);
  }
  return true;
}

namespace {

// The frame's planes as zimg reads or writes them in place: planar, its
// whole rows of chroma samples, on zimg's alignment.
bool InPlace(const YuvLayout& layout, const AVFrame* frame) {
  if (!layout.planar()) return false;
  const int unitWidth = 1 << layout.log2ChromaWidth, unitHeight = 1 << layout.log2ChromaHeight;
  if (frame->width % unitWidth != 0 || frame->height % unitHeight != 0) return false;
  for (int c = 0; c < 3; ++c) {
    if (!IsAligned(frame->data[c], frame->linesize[c])) return false;
  }
  return true;
}

// Samples of one component of a frame's row into a plain row of words:
// `count` of them from sample `first`, each shifted down to its value.
template <typename Word>
void ReadSamples(const uint8_t* row, const YuvLayout& layout, int component, int first, int count,
                 uint8_t* to) {
  const auto* from = reinterpret_cast<const Word*>(row) + layout.offset[component];
  const int step = layout.step[component], shift = layout.shift;
  auto* out = reinterpret_cast<Word*>(to) + first;
  for (int x = 0; x < count; ++x) out[x] = static_cast<Word>(from[(first + x) * step] >> shift);
}

template <typename Word>
void WriteSamples(const uint8_t* from, const YuvLayout& layout, int component, int first, int count,
                  uint8_t* row) {
  auto* to = reinterpret_cast<Word*>(row) + layout.offset[component];
  const int step = layout.step[component], shift = layout.shift;
  const auto* in = reinterpret_cast<const Word*>(from) + first;
  for (int x = 0; x < count; ++x) to[(first + x) * step] = static_cast<Word>(in[x] << shift);
}

template <typename Word>
void RepeatLast(uint8_t* row, int have, int want) {
  auto* words = reinterpret_cast<Word*>(row);
  for (int x = have; x < want; ++x) words[x] = words[have - 1];
}

// One component's share of the rows and columns a callback covers, in
// zimg's picture, beside the frame's own samples of it.
struct ComponentSpan {
  int across, down;      // the frame's samples of the component
  int first, end;        // the columns covered
  unsigned top, bottom;  // the rows covered

  ComponentSpan(const YuvLayout& layout, const AVFrame* frame, int component, unsigned row,
                unsigned left, unsigned right) {
    const int sx = component == 0 ? 0 : layout.log2ChromaWidth;
    const int sy = component == 0 ? 0 : layout.log2ChromaHeight;
    across = AV_CEIL_RSHIFT(frame->width, sx);
    down = AV_CEIL_RSHIFT(frame->height, sy);
    first = int(left) >> sx;
    end = int(right + (1u << sx) - 1) >> sx;
    top = row >> sy;
    bottom = top + (1u << (layout.log2ChromaHeight - sy));
  }
  int count() const { return std::min(end, across) - first; }
};

// zimg's callbacks, each a member Rows(row, left, right) of its own struct.
template <typename Callback>
int Call(void* user, unsigned row, unsigned left, unsigned right) {
  static_cast<Callback*>(user)->Rows(row, left, right);
  return 0;
}

// The way in, where zimg reads its ring: the frame's rows from `row`
// (a whole chroma row's worth) copied into it, the last row and column of
// the frame repeated out to zimg's picture.
struct FrameReader {
  ZimgConversion::Graph* graph;  // NOLINT: the graph outlives the call
  const AVFrame* frame;

  void Rows(unsigned row, unsigned left, unsigned right) {
    const YuvLayout& layout = graph->layout;
    for (int c = 0; c < 3; ++c) {
      const ComponentSpan span(layout, frame, c, row, left, right);
      const int count = span.count();
      for (unsigned y = span.top; y < span.bottom; ++y) {
        const int source = std::min(int(y), span.down - 1);
        const uint8_t* from =
            frame->data[layout.plane[c]] + ptrdiff_t(source) * frame->linesize[layout.plane[c]];
        uint8_t* to = graph->YuvRow(c, y);
        if (layout.bytes == 1) {
          if (count > 0) ReadSamples<uint8_t>(from, layout, c, span.first, count, to);
          RepeatLast<uint8_t>(to, span.across, span.end);
        } else {
          if (count > 0) ReadSamples<uint16_t>(from, layout, c, span.first, count, to);
          RepeatLast<uint16_t>(to, span.across, span.end);
        }
      }
    }
  }
};

// The way in, from zimg's ring of red, green and blue rows into the
// module's words.
struct BgraWriter {
  const ZimgConversion::Graph* graph;
  uint8_t* rows;
  ptrdiff_t stride;
  int width, height;

  void Rows(unsigned row, unsigned left, unsigned right) const {
    const BgraWriter& self = *this;
    if (int(row) >= self.height) return;
    const uint8_t* __restrict red = self.graph->RgbRow(0, row);
    const uint8_t* __restrict green = self.graph->RgbRow(1, row);
    const uint8_t* __restrict blue = self.graph->RgbRow(2, row);
    auto* __restrict words = reinterpret_cast<uint32_t*>(self.rows + ptrdiff_t(row) * self.stride);
    const unsigned end = std::min(right, unsigned(self.width));
    unsigned x = left;
    // 16 pixels at a time: blue and green, red and 0xFF interleaved.
    const __m128i opaque = _mm_set1_epi8(-1);
    for (; x + 16 <= end; x += 16) {
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(blue + x));
      const __m128i g = _mm_loadu_si128(reinterpret_cast<const __m128i*>(green + x));
      const __m128i r = _mm_loadu_si128(reinterpret_cast<const __m128i*>(red + x));
      const __m128i lowBg = _mm_unpacklo_epi8(b, g), highBg = _mm_unpackhi_epi8(b, g);
      const __m128i lowRa = _mm_unpacklo_epi8(r, opaque), highRa = _mm_unpackhi_epi8(r, opaque);
      auto* into = reinterpret_cast<__m128i*>(words + x);
      _mm_storeu_si128(into, _mm_unpacklo_epi16(lowBg, lowRa));
      _mm_storeu_si128(into + 1, _mm_unpackhi_epi16(lowBg, lowRa));
      _mm_storeu_si128(into + 2, _mm_unpacklo_epi16(highBg, highRa));
      _mm_storeu_si128(into + 3, _mm_unpackhi_epi16(highBg, highRa));
    }
    for (; x < end; ++x) {
      words[x] = 0xFF000000u | uint32_t{red[x]} << 16 | uint32_t{green[x]} << 8 | blue[x];
    }
  }
};

// The way back, from the module's words into zimg's ring of red, green and
// blue rows, the last row and column repeated out to zimg's picture; rows
// from `first` on.
struct BgraReader {
  ZimgConversion::Graph* graph;
  const uint8_t* rows;
  ptrdiff_t stride;
  int width, height, first;

  void Rows(unsigned row, unsigned left, unsigned right) const {
    const BgraReader& self = *this;
    const int source = std::min(self.first + int(row), self.height - 1);
    const auto* words =
        reinterpret_cast<const uint32_t*>(self.rows + ptrdiff_t(source) * self.stride);
    uint8_t* red = self.graph->RgbRow(0, row);
    uint8_t* green = self.graph->RgbRow(1, row);
    uint8_t* blue = self.graph->RgbRow(2, row);
    const unsigned end = std::min(right, unsigned(self.width));
    unsigned x = left;
    // 16 pixels at a time: each channel's bytes picked out and packed.
    const __m128i low = _mm_set1_epi32(0xFF);
    for (; x + 16 <= end; x += 16) {
      const auto* at = reinterpret_cast<const __m128i*>(words + x);
      const __m128i w0 = _mm_loadu_si128(at), w1 = _mm_loadu_si128(at + 1);
      const __m128i w2 = _mm_loadu_si128(at + 2), w3 = _mm_loadu_si128(at + 3);
      const auto channel = [&](int shift) {
        const __m128i count = _mm_cvtsi32_si128(shift);
        const auto take = [&](__m128i w) { return _mm_and_si128(_mm_srl_epi32(w, count), low); };
        return _mm_packus_epi16(_mm_packs_epi32(take(w0), take(w1)),
                                _mm_packs_epi32(take(w2), take(w3)));
      };
      _mm_storeu_si128(reinterpret_cast<__m128i*>(blue + x), channel(0));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(green + x), channel(8));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(red + x), channel(16));
    }
    for (; x < end; ++x) {
      const uint32_t word = words[x];
      red[x] = static_cast<uint8_t>(word >> 16);
      green[x] = static_cast<uint8_t>(word >> 8);
      blue[x] = static_cast<uint8_t>(word);
    }
    for (unsigned x = std::max(end, left); x < right; ++x) {
      red[x] = red[end - 1];
      green[x] = green[end - 1];
      blue[x] = blue[end - 1];
    }
  }
};

// The way back, where zimg writes its ring: the samples of the frame's
// rows (from `first` on) copied out of it into the frame's own layout.
struct FrameWriter {
  ZimgConversion::Graph* graph;  // NOLINT: the graph outlives the call
  AVFrame* frame;
  int first;

  void Rows(unsigned row, unsigned left, unsigned right) {
    const YuvLayout& layout = graph->layout;
    for (int c = 0; c < 3; ++c) {
      const ComponentSpan span(layout, frame, c, row, left, right);
      const int count = span.count();
      if (count <= 0) continue;
      const int offset = c == 0 ? first : first >> layout.log2ChromaHeight;
      for (unsigned y = span.top; y < span.bottom && offset + int(y) < span.down; ++y) {
        uint8_t* to = frame->data[layout.plane[c]] +
                      ptrdiff_t(offset + int(y)) * frame->linesize[layout.plane[c]];
        if (layout.bytes == 1) {
          WriteSamples<uint8_t>(graph->YuvRow(c, y), layout, c, span.first, count, to);
        } else {
          WriteSamples<uint16_t>(graph->YuvRow(c, y), layout, c, span.first, count, to);
        }
      }
    }
  }
};

bool Succeeded(zimg_error_code_e code) {
  return code == ZIMG_ERROR_SUCCESS;
}

}  // namespace

ZimgConversion::ZimgConversion() = default;
ZimgConversion::~ZimgConversion() = default;

bool ZimgConversion::Takes(int format) {
  return YuvLayoutOf(static_cast<AVPixelFormat>(format)).has_value();
}

bool ZimgConversion::ToBgra(const AVFrame* frame, uint8_t* rows, ptrdiff_t stride) {
  if (!Takes(frame->format)) return false;
  const GraphKey key = KeyOf(frame, frame->height);
  if (!toRgb_) toRgb_ = std::make_unique<Graph>();
  Graph& graph = *toRgb_;
  if (!(graph.key == key && graph.graph != nullptr) && !graph.Build(key, true)) {
    graph.key = {};
    return false;
  }
  zimg_image_buffer_const source{};
  source.version = ZIMG_API_VERSION;
  FrameReader reader{&graph, frame};
  const bool inPlace = InPlace(graph.layout, frame);
  for (int c = 0; c < 3; ++c) {
    if (inPlace) {
      source.plane[c] = {frame->data[c], frame->linesize[c], ZIMG_BUFFER_MAX};
    } else {
      source.plane[c] = {graph.yuvPlane[c], graph.yuvStride[c], graph.yuvMask};
    }
  }
  zimg_image_buffer target{};
  target.version = ZIMG_API_VERSION;
  for (int c = 0; c < 3; ++c) {
    target.plane[c] = {graph.RgbRow(c, 0), graph.rgbStride, graph.rgbMask};
  }
  BgraWriter writer{&graph, rows, stride, frame->width, frame->height};
  return Succeeded(zimg_filter_graph_process(
      graph.graph, &source, &target, graph.scratch.get(), inPlace ? nullptr : &Call<FrameReader>,
      inPlace ? nullptr : &reader, &Call<BgraWriter>, &writer));
}

bool ZimgConversion::FromBgra(const uint8_t* rows, ptrdiff_t stride, AVFrame* frame, int first,
                              int last) {
  if (!Takes(frame->format)) return false;
  const YuvLayout layout = *YuvLayoutOf(static_cast<AVPixelFormat>(frame->format));
  // The rows converted: the span, widened by the chroma filter's reach and
  // to whole chroma rows; the whole frame where that is most of it.
  const int unit = 1 << layout.log2ChromaHeight;
  const int margin = kMarginChromaRows * unit;
  int top = std::max(0, first - margin) / unit * unit;
  int bottom = std::min(frame->height, (last + margin + unit - 1) / unit * unit);
  if (bottom - top + 2 * margin >= frame->height) top = 0, bottom = frame->height;
  const GraphKey key = KeyOf(frame, bottom - top);
  if (!fromRgb_) fromRgb_ = std::make_unique<Graph>();
  Graph& graph = *fromRgb_;
  if (!(graph.key == key && graph.graph != nullptr) && !graph.Build(key, false)) {
    graph.key = {};
    return false;
  }
  zimg_image_buffer_const source{};
  source.version = ZIMG_API_VERSION;
  for (int c = 0; c < 3; ++c) {
    source.plane[c] = {graph.RgbRow(c, 0), graph.rgbStride, graph.rgbMask};
  }
  BgraReader reader{&graph, rows, stride, frame->width, frame->height, top};
  zimg_image_buffer target{};
  target.version = ZIMG_API_VERSION;
  const bool inPlace = top == 0 && bottom == frame->height && InPlace(layout, frame);
  for (int c = 0; c < 3; ++c) {
    if (inPlace) {
      target.plane[c] = {frame->data[c], frame->linesize[c], ZIMG_BUFFER_MAX};
    } else {
      target.plane[c] = {graph.yuvPlane[c], graph.yuvStride[c], graph.yuvMask};
    }
  }
  FrameWriter writer{&graph, frame, top};
  return Succeeded(zimg_filter_graph_process(
      graph.graph, &source, &target, graph.scratch.get(), &Call<BgraReader>, &reader,
      inPlace ? nullptr : &Call<FrameWriter>, inPlace ? nullptr : &writer));
}

}  // namespace vasquil_frames
