// The output of a part of the input (--start, --duration, --frames) holds
// that part's chapters alone, with their times moved with it.
#pragma once

extern "C" {
#include <libavformat/avformat.h>
}

#include "output/input_view.h"

namespace vasquil_cli {

// Leaves in `to` only the chapters that overlap `part`, each cut to it and
// moved back by its start; a chapter that is one point in time stays when
// that point is in the part. Nothing changes for the whole input.
void CutChaptersToPart(AVFormatContext* to, const WrittenPart& part);

}  // namespace vasquil_cli
