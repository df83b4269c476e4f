// One sample or pixel of the way into the module's rows, in the 16-bit
// lanes that the vector units compute in (wrapping adds, pmullw, pmulhw):
// the plain kernels loop over these, the vector ones finish a row's
// remainder with them, so every instruction set gives the same bits.
// Included inside an anonymous namespace by each unit (internal linkage,
// so that no copy compiled for one set stands in for another's); integer
// arithmetic and no standard-library templates, for the same reason.

// What a 16-bit lane keeps of an integer: its low 16 bits.
inline int16_t Lane16(int32_t value) {
  return static_cast<int16_t>(value);
}

// The high half of a 16-bit lane's product, rounded down (pmulhw).
inline int16_t MulHigh(int16_t a, int16_t b) {
  return Lane16((int32_t(a) * int32_t(b)) >> 16);
}

inline uint32_t ByteOfLane(int16_t value) {
  return value < 0 ? 0u : value > 255 ? 255u : uint32_t(value);
}

// Chroma filtered across: twice the weighted sum (weights at 64), so 128
// times the samples, less 128's, and four more: through the filter down
// (weights summing to 64, halving the scale) that is two at 64 times, what
// its four rounded-down products lose on average.
constexpr int32_t kAcrossCentre = (128 << 7) - 4;

inline int16_t AcrossTaps(const uint8_t* in, const int16_t w[4]) {
  return Lane16(2 * (w[0] * in[0] + w[1] * in[1] + w[2] * in[2] + w[3] * in[3]) - kAcrossCentre);
}

// Colours at 32 times: half of it rounds, one more makes up what two
// rounded-down products lose on average (red and blue have two, green
// three).
constexpr int32_t kColourRounding = 17;

// The constants of one row of ToBgra as lanes: the filter down's weights
// (at 64, below 64 each) at 2^15, so that the high half of their product
// with chroma at 128 times is chroma at 64 times; luma's scale and the
// chroma terms at 2^14 (their high half with luma at 128 times and chroma
// at 128 times gives the colours at 32 times); blue's coefficient, beyond
// a lane, as chroma at 64 times plus the rest.
struct ToBgraLanes {
  int16_t down[4];
  int16_t luma, lumaBias, red, greenU, greenV, blueU;
};

inline ToBgraLanes LanesOf(const int16_t weights[4], const ToRgbCoefficients* k) {
  return {{Lane16(weights[0] * 512), Lane16(weights[1] * 512), Lane16(weights[2] * 512),
           Lane16(weights[3] * 512)},
          Lane16(k->luma),
          // The rounding, less luma's offset scaled as luma is (rounded).
          Lane16(kColourRounding - ((k->lumaOffset * 128 * k->luma + (1 << 15)) >> 16)),
          Lane16(k->redFromV),
          Lane16(-k->greenFromU),
          Lane16(-k->greenFromV),
          Lane16(k->blueFromU - 32768)};
}

inline int16_t Down(int16_t r0, int16_t r1, int16_t r2, int16_t r3, const int16_t w[4]) {
  return Lane16(MulHigh(r0, w[0]) + MulHigh(r1, w[1]) + MulHigh(r2, w[2]) + MulHigh(r3, w[3]));
}

// cu, cv: chroma at 64 times, less 128's.
inline uint32_t BgraOf(uint8_t luma, int16_t cu, int16_t cv, const ToBgraLanes& c) {
  const int16_t cu2 = Lane16(2 * cu), cv2 = Lane16(2 * cv);
  const int16_t y = Lane16(MulHigh(Lane16(int32_t(luma) * 128), c.luma) + c.lumaBias);
  const int16_t r = Lane16(y + MulHigh(cv2, c.red));
  const int16_t g = Lane16(y + MulHigh(cu2, c.greenU) + MulHigh(cv2, c.greenV));
  const int16_t b = Lane16(y + cu + MulHigh(cu2, c.blueU));
  return 0xFF000000u | ByteOfLane(int16_t(r >> 5)) << 16 | ByteOfLane(int16_t(g >> 5)) << 8 |
         ByteOfLane(int16_t(b >> 5));
}

inline void ToBgraPixels(const uint8_t* luma, const int16_t* const u[4], const int16_t* const v[4],
                         const ToBgraLanes& c, int begin, int end, uint32_t* out) {
  for (int x = begin; x < end; ++x) {
    const int16_t cu = Down(u[0][x], u[1][x], u[2][x], u[3][x], c.down);
    const int16_t cv = Down(v[0][x], v[1][x], v[2][x], v[3][x], c.down);
    out[x] = BgraOf(luma[x], cu, cv, c);
  }
}

inline void AcrossPairs(const uint8_t* in, const int16_t weights[2][4], const int offset[2],
                        int begin, int end, int16_t* out) {
  for (int j = begin; j < end; ++j) {
    out[2 * j] = AcrossTaps(in + j + offset[0], weights[0]);
    out[2 * j + 1] = AcrossTaps(in + j + offset[1], weights[1]);
  }
}

inline void DeinterleavePairs(const uint8_t* in, int begin, int end, uint8_t* first,
                              uint8_t* second) {
  for (int x = begin; x < end; ++x) {
    first[x] = in[2 * x];
    second[x] = in[2 * x + 1];
  }
}
