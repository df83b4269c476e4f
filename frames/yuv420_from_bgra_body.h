// The way back's reference arithmetic, a span of a row at a time: the plain
// kernels are these over whole rows, and the x86 ones finish a row with
// them where a vector no longer fits. Included inside an anonymous
// namespace by each unit (internal linkage, so that no copy compiled for
// one instruction set stands in for another's). Integer arithmetic only.
//
// Luma at 2^16. Chroma: a sample is (2 e + o + x) of its pixels' chroma,
// where e and o are the sums down its two rows of the pixel it starts at
// and of the one after (the same at the right edge of an odd row), and x is
// o again for a centred sample (the pair's mean) or the sum of the pixel
// before (1-2-1 around a left-sited one; the first pixel repeats at the
// left edge): eight pixels' worth at 2^14, so at 2^17 in all, rounded once.

inline int32_t FromBgraClampByte(int32_t value) {
  return value < 0 ? 0 : value > 255 ? 255 : value;
}

inline int LumaSpan(const uint32_t* bgra, int begin, int end, const FromRgbCoefficients* k,
                    uint32_t keptBit, const uint8_t* kept, uint8_t* out) {
  const int32_t kr = k->lumaFromR, kg = k->lumaFromG, kb = k->lumaFromB, bias = k->lumaBias;
  int blended = 0;
  for (int x = begin; x < end; ++x) {
    const uint32_t word = bgra[x];
    const int32_t r = int32_t((word >> 16) & 0xFF), g = int32_t((word >> 8) & 0xFF),
                  b = int32_t(word & 0xFF);
    const int32_t y = (kr * r + kg * g + kb * b + bias) >> 16;
    // All ones where the pixel was kept.
    const int32_t keep = -int32_t((word & keptBit) >> 31);
    out[x] = static_cast<uint8_t>((int32_t(kept[x]) & keep) | (y & ~keep));
    blended += 1 - int(word >> 31);
  }
  return blended;
}

constexpr int kChromaShift = 17;
constexpr int32_t kChromaBias = (128 << kChromaShift) + (1 << (kChromaShift - 1));

inline void ChromaSpan(const uint32_t* upper, const uint32_t* lower, int width, int begin, int end,
                       const FromRgbCoefficients* k, bool leftSited, uint32_t keptBit,
                       const uint8_t* keptU, const uint8_t* keptV, int step, uint8_t* outU,
                       uint8_t* outV) {
  const int32_t ur = k->uFromR, ug = k->uFromG, ub = k->uFromB;
  const int32_t vr = k->vFromR, vg = k->vFromG, vb = k->vFromB;
  for (int j = begin; j < end; ++j) {
    const int e = 2 * j, o = e + 1 < width ? e + 1 : e;
    const int x = !leftSited ? o : e > 0 ? e - 1 : 0;
    const uint32_t ue = upper[e], le = lower[e], uo = upper[o], lo = lower[o];
    const uint32_t ux = upper[x], lx = lower[x];
    const auto sum = [&](int shift) {
      const auto at = [shift](uint32_t word) { return int32_t((word >> shift) & 0xFF); };
      return 2 * (at(ue) + at(le)) + at(uo) + at(lo) + at(ux) + at(lx);
    };
    const int32_t r = sum(16), g = sum(8), b = sum(0);
    const int32_t u = FromBgraClampByte((ur * r + ug * g + ub * b + kChromaBias) >> kChromaShift);
    const int32_t v = FromBgraClampByte((vr * r + vg * g + vb * b + kChromaBias) >> kChromaShift);
    // All ones where the sample's pixels were all kept.
    const int32_t keep = -int32_t((ue & le & uo & lo & keptBit) >> 31);
    const ptrdiff_t at = ptrdiff_t(j) * step;
    const int32_t keptU8 = keptU[at], keptV8 = keptV[at];
    outU[at] = static_cast<uint8_t>((keptU8 & keep) | (u & ~keep));
    outV[at] = static_cast<uint8_t>((keptV8 & keep) | (v & ~keep));
  }
}

// The rows from pixel `from` (even) on, and their chroma samples.
inline int RowPairSpan(const Yuv420RowPair& rows, int width, int from, const FromRgbCoefficients* k,
                       bool leftSited, uint32_t keptBit) {
  int blended = LumaSpan(rows.upper, from, width, k, keptBit, rows.keptLuma[0], rows.luma[0]);
  if (rows.luma[1] != nullptr) {
    blended += LumaSpan(rows.lower, from, width, k, keptBit, rows.keptLuma[1], rows.luma[1]);
  }
  ChromaSpan(rows.upper, rows.lower, width, from / 2, (width + 1) / 2, k, leftSited, keptBit,
             rows.keptU, rows.keptV, rows.step, rows.u, rows.v);
  return blended;
}
