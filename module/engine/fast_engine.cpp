#include "fast_engine.h"

#include <array>
#include <optional>

#include "fast_passes.h"
#include "level_schedule.h"

namespace vasquil::fast {
namespace {

// Levels at or below this half-spacing run together in one sweep; there are
// at most six of them in any schedule (32, 16, 8, 4, 2, 1).
constexpr uint32_t kLargestSweptTogether = 32;
constexpr size_t kMostSweptTogether = 6;
// How far the first level moves down the frame before the others follow.
constexpr uint64_t kBandRows = 16;

// One level's way down the frame: the edge pass's grid rows in order, each
// centre row as soon as the edge row e below it is done.
class LevelSweep {
 public:
  LevelSweep(const FrameBuffers& frame, const LevelSpec& level, bool allowWide)
      : frame_(frame),
        e_(level.e),
        tests_(level.f, allowWide),
        hasCentre_(2 * e_ <= frame.height && 2 * e_ <= frame.width) {}

  bool done() const { return done_; }

  // Rows above this one are no longer touched by this level, read or
  // written: a later level may work on them as if this level were over.
  uint64_t FirstRowStillInUse() const {
    if (done_) return UINT64_MAX;
    return nextRow_ >= 2 * e_ ? nextRow_ - 2 * e_ : 0;
  }

  // Runs every edge row above `rowLimit`, and the centre rows they allow;
  // the level ends once every grid row is done.
  void RunUpTo(uint64_t rowLimit) {
    const uint64_t h = frame_.height;
    for (; !done_ && nextRow_ < rowLimit; nextRow_ += e_) {
      if (nextRow_ >= h) {
        // A last centre row with its below neighbours past the frame.
        if (hasCentre_ && nextRow_ == h) CentreRow(frame_, h - e_, e_, tests_);
        done_ = true;
        return;
      }
      EdgeRow(frame_, nextRow_, e_, tests_);
      if (hasCentre_ && nextRow_ >= 2 * e_) CentreRow(frame_, nextRow_ - e_, e_, tests_);
    }
  }

 private:
  const FrameBuffers& frame_;
  uint64_t e_;
  LevelTests tests_;
  bool hasCentre_;
  uint64_t nextRow_ = 0;
  bool done_ = false;
};

}  // namespace

void RunLevel(const FrameBuffers& frame, uint32_t e, float f, bool allowWide) {
  LevelSweep sweep(frame, {e, f}, allowWide);
  sweep.RunUpTo(UINT64_MAX);
}

// A level reads and writes only rows from two of its grid rows above the one
// it has reached; so a level may follow the level before it down the frame as
// long as it stays above those, and every pixel is then touched in the same
// order as when each level ran over the whole frame before the next began.
// One sweep serves all the levels while the rows they share are still in the
// cache, where a sweep per level would bring them in again each time.
void RunLevelsTogether(const FrameBuffers& frame, const LevelSpec* levels, size_t count,
                       bool allowWide) {
  for (; count > kMostSweptTogether; --count, ++levels) {
    RunLevel(frame, levels->e, levels->f, allowWide);
  }
  std::array<std::optional<LevelSweep>, kMostSweptTogether> sweeps;
  for (size_t i = 0; i < count; ++i) sweeps[i].emplace(frame, levels[i], allowWide);
  for (uint64_t band = kBandRows; count > 0 && !sweeps[count - 1]->done(); band += kBandRows) {
    uint64_t limit = band;
    for (size_t i = 0; i < count; ++i) {
      sweeps[i]->RunUpTo(limit);
      limit = sweeps[i]->FirstRowStillInUse();
    }
  }
}

void RunLevels(const FrameBuffers& frame, float threshold, int32_t spacing, bool allowWide) {
  std::array<LevelSpec, kMostSweptTogether> together{};
  size_t count = 0;
  ForEachLevel(spacing, threshold, [&](uint32_t e, float f) {
    if (e > kLargestSweptTogether) {
      RunLevel(frame, e, f, allowWide);
    } else {
      together[count++] = {e, f};
    }
  });
  RunLevelsTogether(frame, together.data(), count, allowWide);
}

}  // namespace vasquil::fast
