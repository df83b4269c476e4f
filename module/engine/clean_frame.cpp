#include <algorithm>

#include "engine.h"
#include "last_level.h"
#include "level_schedule.h"

namespace vasquil {
namespace fast {
namespace {

// Switch to the wavefront when more than one position in this many failed a
// speculation along the rows of a band, and back when fewer than one in
// this many positions of a wavefront band blended. Only speed depends on
// them.
constexpr uint64_t kFailuresPerPositionToLeaveRows = 64;
constexpr uint64_t kBlendsPerPositionToLeaveWavefront = 128;
constexpr uint64_t kFewestBandRows = kWavefrontRows / 4;

class LastLevelSweep {
 public:
  LastLevelSweep(const FrameBuffers& frame, float f, const RowKernels& kernels,
                 FinishedRows finished)
      : frame_(frame), decisions_(f), kernels_(kernels), finished_(finished) {}

  // The edge pass's final values in row r: the horizontal pair at every
  // column from 1 on and, from row 1 on, the vertical pair in column 0.
  void EdgeRow(uint64_t r) {
    const uint64_t w = frame_.width;
    const uint64_t h = frame_.height;
    const Pixel* source = frame_.SourceRow(r);
    Pixel* working = frame_.WorkingRow(r);
    // The first pixel of the row below, which is also the last column's
    // second neighbour; below the last row it lies past the frame.
    const Pixel next = r + 1 < h ? frame_.SourceRow(r + 1)[0] : frame_.SourceBeyondEnd((r + 1) * w);
    if (r >= 1) working[0] = PairStepValue(decisions_, frame_.SourceRow(r - 1)[0], next, source[0]);
    if (w < 2) return;
    // Where the next row follows in memory, the kernel reads its first pixel
    // itself.
    const uint64_t kernelEnd = r + 1 < h && frame_.RowsFollowInMemory() ? w : w - 1;
    const PairRun pairRun = manyBlend_ ? kernels_.pairRunBlending : kernels_.pairRun;
    // Before a wavefront band the edge pass runs over the band's rows one
    // after the other, and fetches the next as it goes; along the rows the
    // centre pass fetches them instead (CentreRow).
    pairRun(source, working, 1, kernelEnd, RowsAheadOf(manyBlend_ ? r + 1 : r), decisions_);
    if (kernelEnd < w)
      working[w - 1] = PairStepValue(decisions_, source[w - 2], next, source[w - 1]);
  }

  void EdgeRowsThrough(uint64_t last) {
    for (; edgeRowsDone_ < frame_.height && edgeRowsDone_ <= last; ++edgeRowsDone_) {
      EdgeRow(edgeRowsDone_);
    }
  }

  // The centre pass over row p (1 <= p < height, width >= 2); needs the edge
  // rows through p + 1. Returns the failed speculations.
  uint64_t CentreRow(uint64_t p) {
    const uint64_t w = frame_.width;
    const uint64_t h = frame_.height;
    Pixel* row = frame_.WorkingRow(p);
    // Below the last row the neighbours come from the source's last row.
    // Fetched ahead: the rows of the next edge row but one, EdgeRow(p + 2).
    const CentreRowFrames rows{frame_.SourceRow(p), row, frame_.WorkingRow(p - 1),
                               p + 1 < h ? frame_.WorkingRow(p + 1) : frame_.SourceRow(h - 1),
                               RowsAheadOf(p + 2)};
    // The last position's right neighbour is the next row's first pixel, or
    // past the frame on the last row; the kernel reads it itself where the
    // next row follows in memory.
    const uint64_t kernelEnd = p + 1 < h && frame_.RowsFollowInMemory() ? w : w - 1;
    Pixel left = row[0];
    const uint64_t failed = kernels_.centreRun(rows, 1, kernelEnd, &left, decisions_);
    if (kernelEnd < w) {
      const uint64_t v = w - 1;
      const Pixel right =
          p + 1 < h ? frame_.WorkingRow(p + 1)[0] : frame_.SourceBeyondEnd((p + 1) * w);
      row[v] =
          CentreStepValue(decisions_, rows.above[v], rows.below[v], left, right, rows.sourceRow[v]);
    }
    return failed;
  }

  void Run(CentreOrder order) {
    const uint64_t w = frame_.width;
    const uint64_t h = frame_.height;
    if (w < 2 || h < 2) {
      // No centre position: the edge pass alone.
      EdgeRowsThrough(h - 1);
      FinishedThrough(h);
      return;
    }
    const bool canWavefront =
        kernels_.centreBand != nullptr && decisions_.bounds.usable && order != CentreOrder::kRows;
    bool& wavefront = manyBlend_;
    wavefront = order == CentreOrder::kWavefront;
    const uint64_t bandPositions = kWavefrontRows * (w - 1);
    // The rows done along the rows since the choice last started counting,
    // at most a band's worth, and their failed speculations.
    uint64_t rowPositions = 0;
    uint64_t failed = 0;
    // A band ends above the last row, whose neighbours below lie past the
    // frame, or, where the rows do not follow each other in memory, a row
    // earlier (row_kernels.h).
    const uint64_t rowsBelowBands = frame_.RowsFollowInMemory() ? 1 : 2;
    uint64_t p = 1;
    while (p < h) {
      // One of fewer rows costs as much as a whole one, so it is worth its
      // while only for a good part of one.
      const uint64_t bandRows = std::min(kWavefrontRows, h - std::min(h, p + rowsBelowBands));
      if (canWavefront && wavefront && bandRows >= kFewestBandRows) {
        EdgeRowsThrough(p + bandRows);
        const uint64_t blended = kernels_.centreBand(frame_, p, bandRows, decisions_);
        p += bandRows;
        FinishedThrough(p);
        if (order == CentreOrder::kAdaptive &&
            blended * kBlendsPerPositionToLeaveWavefront < bandRows * (w - 1)) {
          wavefront = false;
        }
        continue;
      }
      // One row at a time, each followed by the choice: where many blend,
      // along the rows costs several times the wavefront, so the sweep
      // leaves them after the first row that shows it, and a band may start
      // on any row, which leaves fewer rows at the frame's end to the row
      // order.
      EdgeRowsThrough(p + 1);
      failed += CentreRow(p);
      rowPositions += w - 1;
      ++p;
      FinishedThrough(p);
      if (order == CentreOrder::kAdaptive &&
          failed * kFailuresPerPositionToLeaveRows > rowPositions) {
        wavefront = true;
      }
      if (wavefront || rowPositions >= bandPositions) {
        rowPositions = 0;
        failed = 0;
      }
    }
  }

 private:
  // Row r's source and working rows to fetch ahead, or, past the frame's
  // last row, the last row's, which are in the cache already.
  RowsAhead RowsAheadOf(uint64_t r) const {
    const uint64_t row = std::min<uint64_t>(r, frame_.height - 1);
    return {frame_.SourceRow(row), frame_.WorkingRow(row)};
  }

  // Rows before `end` hold their last values: the centre pass is done with
  // them (row 0 has no centre positions), and later rows only read them.
  void FinishedThrough(uint64_t end) {
    finished_(rowsFinished_, end);
    rowsFinished_ = end;
  }

  const FrameBuffers& frame_;
  const LevelDecisions decisions_;
  const RowKernels& kernels_;
  const FinishedRows finished_;
  uint64_t edgeRowsDone_ = 0;
  uint64_t rowsFinished_ = 0;
  // Whether the band before suited the wavefront: many positions blend
  // there, which also decides the edge pass's kernel.
  bool manyBlend_ = false;
};

}  // namespace

void CleanLastLevel(const FrameBuffers& frame, float f, const RowKernels& kernels,
                    CentreOrder order, FinishedRows finished) {
  LastLevelSweep sweep(frame, f, kernels, finished);
  sweep.Run(order);
}

}  // namespace fast

void CleanFrame(const FrameBuffers& frame, float threshold, int32_t spacing,
                FinishedRows finished) {
  if (spacing <= 1) {
    // No level runs: the working frame is finished as it is.
    finished(0, frame.height);
    return;
  }
  // The last level's threshold: the power with exponent 1, as the schedule
  // computes every level's.
  const float f = LevelThreshold(threshold, 1);
  const fast::RowKernels kernels = fast::ChooseRowKernels();
  fast::CleanLastLevel(frame, f, kernels, fast::CentreOrder::kAdaptive, finished);
}

}  // namespace vasquil
