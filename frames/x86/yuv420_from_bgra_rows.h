// The SSE2 and AVX2 kernels' whole rows: each unit's blocks while they fit,
// the rest by the reference. Included at the end of each unit's anonymous
// namespace, after its LumaBlocks and ChromaBlocks.

int LumaRow(const uint32_t* bgra, int width, const FromRgbCoefficients* k, uint32_t keptBit,
            const uint8_t* kept, uint8_t* out) {
  int x = 0;
  // Green's coefficient of every matrix of ours is 2^15 or more.
  const int blended = k->lumaFromG >= 32768
                          ? LumaBlocks<true>(bgra, width, k, keptBit, kept, out, &x)
                          : LumaBlocks<false>(bgra, width, k, keptBit, kept, out, &x);
  return blended + LumaSpan(bgra, x, width, k, keptBit, kept, out);
}

void ChromaRow(const uint32_t* upper, const uint32_t* lower, int width,
               const FromRgbCoefficients* k, bool leftSited, uint32_t keptBit, const uint8_t* keptU,
               const uint8_t* keptV, int step, uint8_t* outU, uint8_t* outV) {
  const auto blocks = leftSited
                          ? (step == 2 ? &ChromaBlocks<true, true> : &ChromaBlocks<true, false>)
                          : (step == 2 ? &ChromaBlocks<false, true> : &ChromaBlocks<false, false>);
  const int j = blocks(upper, lower, width, k, keptBit, keptU, keptV, outU, outV);
  ChromaSpan(upper, lower, width, j, (width + 1) / 2, k, leftSited, keptBit, keptU, keptV, step,
             outU, outV);
}

constexpr Yuv420FromBgraKernels kRows = {&LumaRow, &ChromaRow};
