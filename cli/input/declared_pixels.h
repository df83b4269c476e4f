// Whether the bytes of a coded picture can hold the pixels its header
// declares. Some decoders fill whatever their data leaves out (QOI repeats
// the last pixel, VP8 reads zeros past the end, the PNM header reader wraps
// a number too large for it), so a short or forged file decodes "whole";
// these checks read the header as the decoder does and count what the
// data must at least hold, before the decoder reserves its frames.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" {
#include <libavcodec/codec_id.h>
}

namespace vasquil_cli {

// Empty when the packet of this codec can hold its declared picture (or
// when nothing is known of the codec), else what is wrong, in words.
std::string DeclaredPixelsShortfall(AVCodecID codec, const uint8_t* data, size_t size);

}  // namespace vasquil_cli
