// What the SSE2 and AVX2 kernels of the way back share: the coefficients
// as 16-bit pairs for pmaddwd and the last step of a chroma block, eight
// samples of u and v made into bytes and merged with the kept ones. Included
// inside an anonymous namespace by both units, each compiling it for its
// own instruction set.
//
// A 32-bit pixel masked with 0x00FF00FF holds blue and red as 16-bit
// halves, and shifted right by 8 in its halves green and its top byte (or,
// by a byte shuffle under AVX2, green twice); pmaddwd with (blue, red) and
// (green, 0) coefficients then gives the pixel's chroma sum, and luma's the
// same way with green's coefficient as each unit takes it.

// The 16-bit pair (low, high) in each 32-bit lane.
inline int32_t Pair(int32_t low, int32_t high) {
  return int32_t(uint32_t(high) << 16 | (uint32_t(low) & 0xFFFFu));
}

// `kept` where `keep`'s bytes are all ones, `made` where they are 0.
inline __m128i Select(__m128i keep, __m128i kept, __m128i made) {
#ifdef __AVX2__
  return _mm_blendv_epi8(made, kept, keep);
#else
  return _mm_or_si128(_mm_and_si128(keep, kept), _mm_andnot_si128(keep, made));
#endif
}

// `uv` holds samples j to j + 7 of u, then of v, as bytes, and `keep` the
// same eight masks twice: they go out merged with the kept samples, into two
// planes or into pairs.
template <bool kInterleaved>
inline void StoreChroma(__m128i uv, __m128i keep, int j, const uint8_t* keptU, const uint8_t* keptV,
                        uint8_t* outU, uint8_t* outV) {
  if constexpr (kInterleaved) {
    const __m128i pairs = _mm_unpacklo_epi8(uv, _mm_srli_si128(uv, 8));
    const __m128i keepPairs = _mm_unpacklo_epi8(keep, keep);
    const __m128i kept = _mm_loadu_si128(reinterpret_cast<const __m128i*>(keptU + 2 * j));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(outU + 2 * j), Select(keepPairs, kept, pairs));
  } else {
    const __m128i kept =
        _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(keptU + j)),
                           _mm_loadl_epi64(reinterpret_cast<const __m128i*>(keptV + j)));
    const __m128i merged = Select(keep, kept, uv);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(outU + j), merged);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(outV + j), _mm_srli_si128(merged, 8));
  }
}

// The sums of the first pixel down both rows, as the pixel before it for
// a left-sited first sample: blue and red, green and top, green twice.
inline uint32_t FirstBlueRed(const uint32_t* upper, const uint32_t* lower) {
  return (upper[0] & 0x00FF00FFu) + (lower[0] & 0x00FF00FFu);
}
inline uint32_t FirstGreenTop(const uint32_t* upper, const uint32_t* lower) {
  return ((upper[0] >> 8) & 0x00FF00FFu) + ((lower[0] >> 8) & 0x00FF00FFu);
}
inline uint32_t FirstGreenGreen(const uint32_t* upper, const uint32_t* lower) {
  const uint32_t green = ((upper[0] >> 8) & 0xFFu) + ((lower[0] >> 8) & 0xFFu);
  return green << 16 | green;
}
