// Frames for the frame layer's tests: a format, a size and colour tags, the
// buffers reserved and zero-filled.
#pragma once

extern "C" {
#include <libavutil/pixfmt.h>
}

#include "frames/av_frame.h"

namespace vasquil_test {

// Null when the buffers cannot be reserved.
vasquil_frames::Frame NewFrame(AVPixelFormat format, int width, int height, AVColorSpace matrix,
                               AVColorRange range,
                               AVChromaLocation siting = AVCHROMA_LOC_UNSPECIFIED);

}  // namespace vasquil_test
