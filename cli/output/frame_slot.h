// What travels with one frame from the reader through a cleaner to the
// writer. A run keeps a few slots in flight and reuses each from one frame
// to the next, with its buffers.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "common/av_packet.h"
#include "common/failure.h"
#include "frames/av_frame.h"

namespace vasquil_cli {

// What one output makes of the cleaned frame before it is written: the
// encoder's frame, and for side by side the combined rows it is made from.
struct SinkFrame {
  vasquil_frames::Frame encoded;
  std::vector<uint8_t> rows;
};

struct FrameSlot {
  static constexpr size_t kMostSinks = 2;  // the output and the side-by-side output

  int64_t index = 0;  // the frame's number in the run, from 0
  // Filled by the reader: the decoded frame, and the packets of the other
  // streams read before it (those inside the part the run cleans).
  vasquil_frames::Frame decoded{av_frame_alloc()};
  std::vector<Packet> others;
  // Filled by the cleaner: the cleaned rows stay in its worker's own frame
  // (top first, FrameCleaner's layout) until that worker cleans again.
  const uint8_t* cleanedRows = nullptr;
  int64_t blended = 0;
  bool alphaUsed = false;  // some pixel of the input is not opaque
  std::array<SinkFrame, kMostSinks> forSink;
  // Why this frame cannot be written, when it cannot.
  std::optional<Failure> failure;
  // Set by the write step when its time says nothing of the writer's steady
  // pace (an encoder still filling its look-ahead); the pace leaves it out.
  bool writeUnpaced = false;
};

}  // namespace vasquil_cli
