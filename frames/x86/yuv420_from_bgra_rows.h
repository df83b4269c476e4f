// The SSE2 and AVX2 kernels' whole rows: each unit's blocks while they fit,
// the rest by the reference. Included at the end of each unit's anonymous
// namespace, after its PairBlocks.

int RowPair(const Yuv420RowPair& rows, int width, const FromRgbCoefficients* k, bool leftSited,
            uint32_t keptBit) {
  using Blocks = int (*)(const Yuv420RowPair&, int, const FromRgbCoefficients*, uint32_t, int*);
  // By whether green's coefficient is 2^15 or more (every matrix of ours),
  // the siting and the layout.
  static constexpr Blocks kBlocks[2][2][2] = {
      {{&PairBlocks<false, false, false>, &PairBlocks<false, false, true>},
       {&PairBlocks<false, true, false>, &PairBlocks<false, true, true>}},
      {{&PairBlocks<true, false, false>, &PairBlocks<true, false, true>},
       {&PairBlocks<true, true, false>, &PairBlocks<true, true, true>}}};
  int x = 0;
  const int blended =
      kBlocks[k->lumaFromG >= 32768][leftSited][rows.step == 2](rows, width, k, keptBit, &x);
  return blended + RowPairSpan(rows, width, x, k, leftSited, keptBit);
}

constexpr Yuv420FromBgraKernels kRows = {&RowPair};
