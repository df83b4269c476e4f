// The bodies of the 4:2:0 row kernels, included inside an anonymous
// namespace by each instruction set's unit (internal linkage, so that no
// copy compiled for one set stands in for another's). Integer arithmetic
// only: whatever the compiler makes of the loops, the bits are the same.
// No standard-library templates here, for the same reason.

inline int32_t ClampByte(int32_t value) {
  return value < 0 ? 0 : value > 255 ? 255 : value;
}

void Deinterleave(const uint8_t* __restrict in, int count, uint8_t* __restrict first,
                  uint8_t* __restrict second) {
  for (int x = 0; x < count; ++x) {
    first[x] = in[2 * x];
    second[x] = in[2 * x + 1];
  }
}

void HorizontalTaps(const uint8_t* __restrict in, int pairs, const int16_t weights[2][4],
                    const int offset[2], int16_t* __restrict out) {
  const uint8_t* __restrict even = in + offset[0];
  const uint8_t* __restrict odd = in + offset[1];
  const int16_t e0 = weights[0][0], e1 = weights[0][1], e2 = weights[0][2], e3 = weights[0][3];
  const int16_t o0 = weights[1][0], o1 = weights[1][1], o2 = weights[1][2], o3 = weights[1][3];
  for (int j = 0; j < pairs; ++j) {
    out[2 * j] =
        static_cast<int16_t>(e0 * even[j] + e1 * even[j + 1] + e2 * even[j + 2] + e3 * even[j + 3]);
    out[2 * j + 1] =
        static_cast<int16_t>(o0 * odd[j] + o1 * odd[j + 1] + o2 * odd[j + 2] + o3 * odd[j + 3]);
  }
}

void ToBgra(const uint8_t* __restrict luma, const int16_t* const u[4], const int16_t* const v[4],
            const int16_t weights[4], int width, const ToRgbCoefficients* k,
            uint32_t* __restrict out) {
  const int16_t* __restrict u0 = u[0];
  const int16_t* __restrict u1 = u[1];
  const int16_t* __restrict u2 = u[2];
  const int16_t* __restrict u3 = u[3];
  const int16_t* __restrict v0 = v[0];
  const int16_t* __restrict v1 = v[1];
  const int16_t* __restrict v2 = v[2];
  const int16_t* __restrict v3 = v[3];
  const int32_t w0 = weights[0], w1 = weights[1], w2 = weights[2], w3 = weights[3];
  const int32_t offset = k->lumaOffset, scale = k->luma;
  const int32_t rv = k->redFromV, gu = k->greenFromU, gv = k->greenFromV, bu = k->blueFromU;
  // Chroma at 16 times its value, less 128's, rounded once from 4096 times.
  constexpr int32_t kHalf = 1 << 17, kCentre = (128 << 12) - (1 << 7);
  for (int x = 0; x < width; ++x) {
    const int32_t y = (int32_t(luma[x]) - offset) * scale + kHalf;
    const int32_t cu = (w0 * u0[x] + w1 * u1[x] + w2 * u2[x] + w3 * u3[x] - kCentre) >> 8;
    const int32_t cv = (w0 * v0[x] + w1 * v1[x] + w2 * v2[x] + w3 * v3[x] - kCentre) >> 8;
    const int32_t r = ClampByte((y + rv * cv) >> 18);
    const int32_t g = ClampByte((y - gu * cu - gv * cv) >> 18);
    const int32_t b = ClampByte((y + bu * cu) >> 18);
    out[x] = 0xFF000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
  }
}

constexpr Yuv420Kernels kKernels = {&Deinterleave, &HorizontalTaps, &ToBgra};
