#include "fast_engine.h"

#include <array>
#include <memory>
#include <new>
#include <optional>

#include "compact_rows.h"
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
// The compact rows of all the levels of a run share one block of at most this
// many pixels (128 KiB), whatever the frame; 3840-wide frames fit whole. A
// level that does not fit runs on the frame itself, with the same result.
constexpr uint64_t kMostCompactPixels = 32 * 1024;

// One block for the compact rows of the levels of a sweep, the smallest
// half-spacings first: their rows are the longest and cover most of the
// frame, so they gain the most.
class CompactStorage {
 public:
  CompactStorage(uint32_t width, const LevelSpec* levels, size_t count, bool allowed) {
    uint64_t total = 0;
    for (size_t i = count; i-- > 0;) {
      offsets_[i] = kNone;
      if (!allowed || levels[i].e < 2) continue;
      const uint64_t need = CompactRowsPixels(width, levels[i].e);
      if (total + need > kMostCompactPixels) continue;
      offsets_[i] = total;
      total += need;
    }
    // Without the block every level runs on the frame.
    if (total > 0) block_.reset(new (std::nothrow) Pixel[total]);
  }

  // Level i's storage, or null when it runs on the frame.
  Pixel* For(size_t i) const {
    return block_ && offsets_[i] != kNone ? block_.get() + offsets_[i] : nullptr;
  }

 private:
  static constexpr uint64_t kNone = UINT64_MAX;
  std::array<uint64_t, kMostSweptTogether> offsets_{};
  std::unique_ptr<Pixel[]> block_;
};

// One level's way down the frame: the edge pass's grid rows in order, each
// centre row as soon as the edge row e below it is done.
class LevelSweep {
 public:
  LevelSweep(const FrameBuffers& frame, const LevelSpec& level, bool allowWide,
             Pixel* compactStorage)
      : frame_(frame),
        e_(level.e),
        tests_(level.f, allowWide),
        hasCentre_(2 * e_ <= frame.height && 2 * e_ <= frame.width) {
    if (compactStorage != nullptr) compact_.emplace(frame, e_, tests_.wide, compactStorage);
  }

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
        if (hasCentre_ && nextRow_ == h) Centre(h - e_);
        done_ = true;
        return;
      }
      Edge(nextRow_);
      if (hasCentre_ && nextRow_ >= 2 * e_) Centre(nextRow_ - e_);
    }
  }

 private:
  void Edge(uint64_t r) {
    if (!compact_) {
      EdgeRow(frame_, r, e_, tests_);
      return;
    }
    compact_->Edge(r, tests_);
    // A row that the centre pass will not visit is final already.
    const bool centreVisits = hasCentre_ && r >= e_ && r + e_ <= frame_.height;
    if (!centreVisits) compact_->Scatter(r);
  }

  void Centre(uint64_t p) {
    if (!compact_) {
      CentreRow(frame_, p, e_, tests_);
      return;
    }
    compact_->Centre(p, tests_);
    compact_->Scatter(p);
  }

  const FrameBuffers& frame_;
  uint64_t e_;
  LevelTests tests_;
  bool hasCentre_;
  std::optional<CompactRows> compact_;
  uint64_t nextRow_ = 0;
  bool done_ = false;
};

}  // namespace

void RunLevel(const FrameBuffers& frame, uint32_t e, float f, EnginePaths paths) {
  const LevelSpec level{e, f};
  const CompactStorage storage(frame.width, &level, 1, paths.compact);
  LevelSweep sweep(frame, level, paths.wide, storage.For(0));
  sweep.RunUpTo(UINT64_MAX);
}

// A level reads and writes only rows from two of its grid rows above the one
// it has reached; so a level may follow the level before it down the frame as
// long as it stays above those, and every pixel is then touched in the same
// order as when each level ran over the whole frame before the next began.
// One sweep serves all the levels while the rows they share are still in the
// cache, where a sweep per level would bring them in again each time.
void RunLevelsTogether(const FrameBuffers& frame, const LevelSpec* levels, size_t count,
                       EnginePaths paths) {
  for (; count > kMostSweptTogether; --count, ++levels) {
    RunLevel(frame, levels->e, levels->f, paths);
  }
  const CompactStorage storage(frame.width, levels, count, paths.compact);
  std::array<std::optional<LevelSweep>, kMostSweptTogether> sweeps;
  for (size_t i = 0; i < count; ++i) {
    sweeps[i].emplace(frame, levels[i], paths.wide, storage.For(i));
  }
  for (uint64_t band = kBandRows; count > 0 && !sweeps[count - 1]->done(); band += kBandRows) {
    uint64_t limit = band;
    for (size_t i = 0; i < count; ++i) {
      sweeps[i]->RunUpTo(limit);
      limit = sweeps[i]->FirstRowStillInUse();
    }
  }
}

void RunLevels(const FrameBuffers& frame, float threshold, int32_t spacing, EnginePaths paths) {
  std::array<LevelSpec, kMostSweptTogether> together{};
  size_t count = 0;
  ForEachLevel(spacing, threshold, [&](uint32_t e, float f) {
    if (e > kLargestSweptTogether) {
      RunLevel(frame, e, f, paths);
    } else {
      together[count++] = {e, f};
    }
  });
  RunLevelsTogether(frame, together.data(), count, paths);
}

}  // namespace vasquil::fast
