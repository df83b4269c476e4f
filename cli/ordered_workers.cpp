#include "ordered_workers.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace vasquil_cli {

bool RunInOrder(unsigned workers, const FrameSteps& steps) {
  // Enough frames in flight that no worker waits while the reading thread
  // writes one out, and few enough to bound the memory.
  const size_t slotCount = size_t{workers} * 2 + 1;
  std::vector<FrameSlot> slots(slotCount);
  std::vector<bool> done(slotCount, false);
  std::deque<size_t> waiting;   // slots read and not yet taken by a worker
  std::deque<size_t> inFlight;  // slots in frame order, read and not yet written
  std::vector<size_t> freeSlots;
  for (size_t i = slotCount; i-- > 0;) freeSlots.push_back(i);
  std::mutex mutex;
  std::condition_variable workReady, frameDone;
  bool stopping = false;

  std::vector<std::thread> threads;
  for (unsigned worker = 0; worker < workers; ++worker) {
    threads.emplace_back([&, worker] {
      for (;;) {
        size_t slot;
        {
          std::unique_lock lock(mutex);
          workReady.wait(lock, [&] { return stopping || !waiting.empty(); });
          if (waiting.empty()) return;
          slot = waiting.front();
          waiting.pop_front();
        }
        steps.clean(worker, slots[slot]);
        {
          std::lock_guard lock(mutex);
          done[slot] = true;
        }
        frameDone.notify_one();
      }
    });
  }

  bool ok = true, ended = false;
  int64_t next = 0;
  while (ok) {
    while (!ended && !freeSlots.empty()) {
      const size_t slot = freeSlots.back();
      slots[slot].index = next;
      if (!steps.read(slots[slot])) {
        ended = true;
        break;
      }
      ++next;
      freeSlots.pop_back();
      {
        std::lock_guard lock(mutex);
        done[slot] = false;
        waiting.push_back(slot);
      }
      inFlight.push_back(slot);
      workReady.notify_one();
    }
    if (inFlight.empty()) break;
    const size_t oldest = inFlight.front();
    {
      std::unique_lock lock(mutex);
      frameDone.wait(lock, [&] { return done[oldest]; });
    }
    ok = steps.write(slots[oldest]);
    inFlight.pop_front();
    freeSlots.push_back(oldest);
  }

  {
    std::lock_guard lock(mutex);
    stopping = true;
    waiting.clear();
  }
  workReady.notify_all();
  for (std::thread& thread : threads) thread.join();
  return ok;
}

}  // namespace vasquil_cli
