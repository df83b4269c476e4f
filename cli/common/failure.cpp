/*
 * Words the failure for a frame that cannot be converted, leaving out the pixel format when
 * libavutil has no name for it.
 */
#include "common/failure.h"

extern "C" {
#include <libavutil/pixdesc.h>
}

namespace vasquil_cli {

Failure CannotConvert(const std::string& name, int64_t index, int format) {
  const char* formatName = av_get_pix_fmt_name(static_cast<AVPixelFormat>(format));
  return Failed(name + ": cannot convert frame " + std::to_string(index + 1) +
                (formatName != nullptr ? std::string(" (") + formatName + ")" : ""));
}

}  // namespace vasquil_cli
