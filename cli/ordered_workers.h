// Frames cleaned on several threads and handed on in the order they came.
// One thread reads, one writes; each worker cleans whole frames with its own
// filter instance, so no instance is ever used by two threads.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace vasquil_cli {

struct FrameSlot {
  int64_t index = 0;
  std::vector<uint8_t> source;
  std::vector<uint8_t> cleaned;
  std::vector<uint8_t> sideBySide;
  // Whatever else the steps carry along with the frame; kept with the slot
  // from one frame to the next, so its buffers are reused.
  std::shared_ptr<void> media;
};

struct FrameSteps {
  // Fills the slot's source with the next frame; false at the end.
  std::function<bool(FrameSlot&)> read;
  // Runs on worker `worker` (0 to workers - 1), never on two slots at once
  // for one worker.
  std::function<void(unsigned worker, FrameSlot&)> clean;
  // Called in frame order, on a writing thread of its own; false stops the run.
  std::function<bool(FrameSlot&)> write;
};

// The slots a run keeps in flight for this many workers.
size_t SlotsInFlight(unsigned workers);

// Returns false when a write failed; frames read after that are dropped.
bool RunInOrder(unsigned workers, const FrameSteps& steps);

}  // namespace vasquil_cli
