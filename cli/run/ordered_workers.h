// Frames cleaned on several threads and handed on in the order they came.
// One thread reads, one writes; each worker cleans whole frames with its own
// filter instance, so no instance is ever used by two threads.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "output/frame_slot.h"

namespace vasquil_cli {

struct FrameSteps {
  // Fills the slot with the next frame; false at the end.
  std::function<bool(FrameSlot&)> read;
  // Runs on worker `worker` (0 to workers - 1), never on two slots at once
  // for one worker.
  std::function<void(unsigned worker, FrameSlot&)> clean;
  // Called in frame order, on a writing thread of its own; false stops the run.
  std::function<bool(FrameSlot&)> write;
};

enum class WorkerUse {
  kAll,       // every worker cleans
  kAsNeeded,  // only as many as keep up with reading and writing (WorkerPace)
};

// Returns false when a write failed; frames read after that are dropped.
// The steps throw nothing; a thread that the system will not start throws
// std::system_error once the threads started have ended.
// With kAsNeeded the first workers clean and the others wait, so that the
// frames in flight and the workers' own buffers are only those the pace
// needs; `workersUsed`, when given, is set to the most that cleaned at once.
bool RunInOrder(unsigned workers, const FrameSteps& steps, WorkerUse use = WorkerUse::kAll,
                unsigned* workersUsed = nullptr);

}  // namespace vasquil_cli
