// The row functions of the last level, chosen once per run: a small table
// filled with the plain versions and then, where the processor has them, with
// the SSE2 or AVX2 ones (x86/). Every entry gives the same bits; the sweep
// (clean_frame.cpp) calls through the table and never asks which processor
// it runs on.
#pragma once

#include <cstdint>

#include "frame_buffers.h"
#include "level_decisions.h"
#include "pixel.h"

namespace vasquil::fast {

enum class InstructionSet { kPlain, kSse2, kAvx2 };

// A source and a working row of the frame that a kernel asks the processor
// to fetch into its cache as it goes, column by column alongside its own:
// rows the sweep reaches next, which would otherwise arrive from memory all
// at once, with the kernel waiting, when the edge pass starts on them. Where
// there are none, the kernel's own rows, which cost nothing to ask for.
struct RowsAhead {
  const Pixel* source;
  const Pixel* working;
};

// The rows a run of centre steps reads and writes: its own (in place), the
// final row above, the edge pass's row below, and the source row that keeps
// come from; and the rows to fetch ahead.
struct CentreRowFrames {
  const Pixel* sourceRow;
  Pixel* row;
  const Pixel* above;
  const Pixel* below;
  RowsAhead ahead;
};

// Pair steps on the targets [begin, end) of one row, each between its source
// neighbours just left and right of it: source[begin - 1] to source[end] are
// read.
using PairRun = void (*)(const Pixel* source, Pixel* working, uint64_t begin, uint64_t end,
                         const RowsAhead& ahead, const LevelDecisions& decisions);

// Centre steps at columns [begin, end) of one row, left to right, in place;
// row[end] is read as the last right neighbour. *left holds the left
// neighbour of the first position and receives the value of the last.
// Returns the number of failed speculations (keeps guessed wrong), which
// tells the sweep how well the row order suits the picture.
using CentreRun = uint64_t (*)(const CentreRowFrames& rows, uint64_t begin, uint64_t end,
                               Pixel* left, const LevelDecisions& decisions);

// Rows the centre pass takes together along a skewed wavefront.
inline constexpr uint64_t kWavefrontRows = 16;

// The centre pass over rows p to p + rows - 1 (columns 1 to width - 1), for
// 1 <= p, 1 <= rows <= kWavefrontRows and p + rows < height (p + rows + 1 <
// height where the rows do not follow each other in memory), so that every
// neighbour, and every word the vectors read beside them, lies inside the
// frame; the edge pass must be done through row p + rows. Position (r, c) depends only on (r - 1,
// c) and (r, c - 1), so lane i works on row p + i at column t - i, every step reading what the step
// before wrote; a band of fewer rows leaves its last lanes idle. Returns the number of positions
// that blended.
using CentreBand = uint64_t (*)(const FrameBuffers& frame, uint64_t p, uint64_t rows,
                                const LevelDecisions& decisions);

struct RowKernels {
  PairRun pairRun;          // for rows where nearly every pair keeps
  PairRun pairRunBlending;  // for rows where many blend
  CentreRun centreRun;
  CentreBand centreBand;  // null where there is none
  InstructionSet instructionSet;
};

// The plain table, then the vector kernels up to `most` that this processor
// runs.
RowKernels ChooseRowKernels(InstructionSet most = InstructionSet::kAvx2);

// Whether this processor (and its system) runs the instruction set's code.
bool ProcessorHas(InstructionSet set);

// The plain kernels, which the vector ones also use for their last few
// pixels.
void PairRunPlain(const Pixel* source, Pixel* working, uint64_t begin, uint64_t end,
                  const RowsAhead& ahead, const LevelDecisions& decisions);
uint64_t CentreRunPlain(const CentreRowFrames& rows, uint64_t begin, uint64_t end, Pixel* left,
                        const LevelDecisions& decisions);

}  // namespace vasquil::fast
