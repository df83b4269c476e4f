// One input: a frame of up to 80 x 80 arbitrary pixels, a threshold (from an
// integer of thousandths, as a script gives it, or any float's bits) and a
// spacing (any 32-bit integer). The fast engine must give the plain engine's
// frame bit for bit: for a whole run through CleanFrame, and for the last
// level alone over a working frame that holds anything at all, with every
// table of row kernels this processor runs and every order of the centre
// pass.
//
// Layout: width byte, height byte, mode byte, threshold word, spacing word
// (little-endian), then pixels for the source and, for the last level alone,
// the working frame; missing bytes are zero.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/engine.h"
#include "engine/last_level.h"
#include "engine/plain/plain_engine.h"
#include "settings/threshold_conversion.h"

namespace {

class Input {
 public:
  Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint8_t Byte() { return offset_ < size_ ? data_[offset_++] : 0; }
  uint32_t Word() {
    uint32_t word = 0;
    for (int i = 0; i < 4; ++i) word |= uint32_t{Byte()} << (8 * i);
    return word;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t offset_ = 0;
};

constexpr uint32_t kLargestSide = 80;

void ExpectSame(const std::vector<uint32_t>& fast, const std::vector<uint32_t>& plain,
                uint32_t width, const char* what, int instructionSet, int order) {
  for (size_t i = 0; i < fast.size(); ++i) {
    if (fast[i] != plain[i]) {
      std::fprintf(stderr, "%s (kernels %d, order %d): row %zu column %zu: fast %08x, plain %08x\n",
                   what, instructionSet, order, i / width, i % width, fast[i], plain[i]);
      std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using vasquil::fast::CentreOrder;
  using vasquil::fast::InstructionSet;
  Input input(data, size);
  const uint32_t width = 1 + input.Byte() % kLargestSide;
  const uint32_t height = 1 + input.Byte() % kLargestSide;
  const uint8_t mode = input.Byte();
  const uint32_t thresholdWord = input.Word();
  const auto spacing = static_cast<int32_t>(input.Word());

  float threshold;
  if (mode & 1) {
    std::memcpy(&threshold, &thresholdWord, sizeof threshold);
  } else {
    threshold = vasquil::ThresholdFromThousandths(static_cast<int32_t>(thresholdWord));
  }

  std::vector<uint32_t> source(size_t{width} * height);
  for (uint32_t& pixel : source) pixel = input.Word();

  if (mode & 2) {
    // The last level alone, over a working frame of arbitrary pixels.
    std::vector<uint32_t> working(source.size());
    for (uint32_t& pixel : working) pixel = input.Word();
    std::vector<uint32_t> plain = working;
    const vasquil::FrameBuffers plainFrame{source.data(), plain.data(), width, height};
    vasquil::plain::EdgePass(plainFrame, 1, threshold);
    vasquil::plain::CentrePass(plainFrame, 1, threshold);
    for (InstructionSet set :
         {InstructionSet::kPlain, InstructionSet::kSse2, InstructionSet::kAvx2}) {
      if (!vasquil::fast::ProcessorHas(set)) {
        static bool told = false;
        if (!told) {
          std::fprintf(stderr,
                       "engine fuzzer: this processor does not run the %s kernels: they are not "
                       "tested here\n",
                       set == InstructionSet::kAvx2 ? "AVX2" : "SSE2");
          told = true;
        }
        continue;
      }
      const auto kernels = vasquil::fast::ChooseRowKernels(set);
      for (CentreOrder order :
           {CentreOrder::kAdaptive, CentreOrder::kRows, CentreOrder::kWavefront}) {
        std::vector<uint32_t> fast = working;
        vasquil::fast::CleanLastLevel({source.data(), fast.data(), width, height}, threshold,
                                      kernels, order);
        ExpectSame(fast, plain, width, "last level", static_cast<int>(set),
                   static_cast<int>(order));
      }
    }
    return 0;
  }

  std::vector<uint32_t> plain = source;
  vasquil::plain::RunLevels({source.data(), plain.data(), width, height}, threshold, spacing);
  std::vector<uint32_t> fast = source;
  vasquil::CleanFrame({source.data(), fast.data(), width, height}, threshold, spacing);
  ExpectSame(fast, plain, width, "whole run", -1, -1);
  return 0;
}
