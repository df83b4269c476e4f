/*
 * Decides pixels one at a time and picks the row functions for a run. The table starts out plain,
 * so it is usable without vector kernels, with the centre band left null.
 */
#include "row_kernels.h"

#include "channel_rules.h"
#if VASQUIL_X86_KERNELS
#include "x86/kernels_x86.h"
#endif

namespace vasquil::fast {

// The plain kernels fetch no rows ahead: they run where there is no vector
// unit, and for the vector kernels' last few pixels.
void PairRunPlain(const Pixel* source, Pixel* working, uint64_t begin, uint64_t end,
                  const RowsAhead& /*ahead*/, const LevelDecisions& decisions) {
  for (uint64_t i = begin; i < end; ++i) {
    // Both neighbours come from the source row, so no target depends on another's result; begin
    // must be at least 1.
    const Pixel n1 = source[i - 1];
    const Pixel n2 = source[i + 1];
    working[i] = decisions.pairs.Keeps(n1, n2) ? source[i] : AveragePair(n1, n2);
  }
}

uint64_t CentreRunPlain(const CentreRowFrames& rows, uint64_t begin, uint64_t end, Pixel* left,
                        const LevelDecisions& decisions) {
  Pixel l = *left;
  for (uint64_t v = begin; v < end; ++v) {
    const Pixel a = rows.above[v];
    const Pixel b = rows.below[v];
    const Pixel r = rows.row[v + 1];
    // The result becomes the next position's left neighbour, so columns must run left to right.
    l = decisions.cross.Keeps(a, b, l, r) ? rows.sourceRow[v] : AverageFour(a, b, l, r);
    rows.row[v] = l;
  }
  *left = l;
  // Nothing is guessed here, so a vector kernel can add this to its own count of failures.
  return 0;
}

bool ProcessorHas(InstructionSet set) {
  if (set == InstructionSet::kPlain) return true;
#if VASQUIL_X86_KERNELS
  return x86::ProcessorRuns(set);
#else
  return false;
#endif
}

RowKernels ChooseRowKernels(InstructionSet most) {
  RowKernels kernels{PairRunPlain, PairRunPlain, CentreRunPlain, nullptr, InstructionSet::kPlain};
#if VASQUIL_X86_KERNELS
  x86::InitRowKernels(&kernels, most);
#else
  (void)most;
#endif
  return kernels;
}

}  // namespace vasquil::fast
