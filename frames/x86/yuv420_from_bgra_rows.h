// The SSE2 and AVX2 kernels' whole rows: each unit's blocks while they fit,
// the rest by the reference. Included at the end of each unit's anonymous
// namespace, after its PairBlocks.

int RowPair(const Yuv420RowPair& rows, int width, const FromRgbCoefficients* k, bool leftSited,
            uint32_t keptBit) {
  using Blocks = int (*)(const Yuv420RowPair&, int, const FromRgbCoefficients*, uint32_t, int*);
  // By the siting and the layout.
  static constexpr Blocks kBlocks[2][2] = {{&PairBlocks<false, false>, &PairBlocks<false, true>},
                                           {&PairBlocks<true, false>, &PairBlocks<true, true>}};
  int x = 0;
  const int blended = kBlocks[leftSited][rows.step == 2](rows, width, k, keptBit, &x);
  return blended + RowPairSpan(rows, width, x, k, leftSited, keptBit);
}

constexpr Yuv420FromBgraKernels kRows = {&RowPair};
