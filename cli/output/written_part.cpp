/*
 * Trims a container's chapter list in place to the written part: each chapter is tested in its own
 * time base, then either freed or shortened and shifted so that the part begins at zero.
 */
#include "output/written_part.h"

#include <algorithm>
#include <limits>

#include "common/saturated_time.h"

namespace vasquil_cli {
namespace {

constexpr AVRational kMicroseconds{1, AV_TIME_BASE};

void FreeChapter(AVChapter* chapter) {
  // av_free releases the struct alone, so the metadata dictionary has to go first.
  av_dict_free(&chapter->metadata);
  av_free(chapter);
}

}  // namespace

void CutChaptersToPart(AVFormatContext* to, const WrittenPart& part) {
  if (part.whole) return;
  unsigned kept = 0;
  for (unsigned i = 0; i < to->nb_chapters; ++i) {
    AVChapter* chapter = to->chapters[i];
    const int64_t from = av_rescale_q(part.from, kMicroseconds, chapter->time_base);
    const int64_t until =
        part.length
            ? SaturatedAdd(from, av_rescale_q(*part.length, kMicroseconds, chapter->time_base))
            : std::numeric_limits<int64_t>::max();
    // AV_NOPTS_VALUE is the lowest int64_t, so an unset end left as it is would make the chapter
    // look like a point.
    const int64_t end =
        chapter->end == AV_NOPTS_VALUE ? std::numeric_limits<int64_t>::max() : chapter->end;
    const bool point = end <= chapter->start;
    // A point exactly at `from` stays, but a longer chapter ending there goes; one starting at
    // `until` goes either way.
    const bool inside = chapter->start < until && (point ? chapter->start >= from : end > from);
    if (!inside) {
      FreeChapter(chapter);
      continue;
    }
    // For a part from 10 s to 15 s and a 1/1000 time base, a chapter from 8000 to 12000 becomes 0
    // to 2000.
    chapter->start = SaturatedSubtract(std::max(chapter->start, from), from);
    chapter->end = point ? chapter->start : SaturatedSubtract(std::min(end, until), from);
    to->chapters[kept++] = chapter;
  }
  to->nb_chapters = kept;
}

}  // namespace vasquil_cli
