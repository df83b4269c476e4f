#include "ordered_workers.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace vasquil_cli {

// Reading, cleaning and writing all run at once: the calling thread reads
// frames into free slots, the workers clean them, and a writing thread of
// its own hands them on in order and frees their slots. Reading and writing
// on separate threads keeps the decoder and the encoder busy together, which
// is what lets more workers clean more frames a second.
size_t SlotsInFlight(unsigned workers) {
  // Enough frames in flight that no worker waits while a frame is read or
  // written, and few enough to bound the memory.
  return size_t{workers} * 2 + 2;
}

bool RunInOrder(unsigned workers, const FrameSteps& steps) {
  const size_t slotCount = SlotsInFlight(workers);
  std::vector<FrameSlot> slots(slotCount);
  std::vector<bool> cleaned(slotCount, false);
  std::deque<size_t> waiting;  // read, not yet taken by a worker
  std::deque<size_t> order;    // read and not yet written, in frame order
  std::vector<size_t> freeSlots;
  for (size_t i = slotCount; i-- > 0;) freeSlots.push_back(i);
  std::mutex mutex;
  // One condition for each kind of waiter, so that an event wakes only the
  // thread that can act on it.
  std::condition_variable workReady, frameCleaned, slotFreed;
  bool readingEnded = false;
  bool writeFailed = false;

  std::vector<std::thread> threads;
  for (unsigned worker = 0; worker < workers; ++worker) {
    threads.emplace_back([&, worker] {
      for (;;) {
        size_t slot;
        {
          std::unique_lock lock(mutex);
          workReady.wait(lock, [&] { return writeFailed || readingEnded || !waiting.empty(); });
          if (writeFailed || waiting.empty()) return;
          slot = waiting.front();
          waiting.pop_front();
        }
        steps.clean(worker, slots[slot]);
        {
          std::lock_guard lock(mutex);
          cleaned[slot] = true;
        }
        frameCleaned.notify_one();
      }
    });
  }

  std::thread writer([&] {
    for (;;) {
      size_t slot;
      {
        std::unique_lock lock(mutex);
        frameCleaned.wait(lock, [&] {
          return (!order.empty() && cleaned[order.front()]) || (readingEnded && order.empty());
        });
        if (order.empty()) return;
        slot = order.front();
        order.pop_front();
      }
      const bool ok = steps.write(slots[slot]);
      {
        std::lock_guard lock(mutex);
        if (ok) {
          freeSlots.push_back(slot);
        } else {
          writeFailed = true;
        }
      }
      if (!ok) {
        workReady.notify_all();
        slotFreed.notify_one();
        return;
      }
      slotFreed.notify_one();
    }
  });

  for (int64_t next = 0;; ++next) {
    size_t slot;
    {
      std::unique_lock lock(mutex);
      slotFreed.wait(lock, [&] { return writeFailed || !freeSlots.empty(); });
      if (writeFailed) break;
      slot = freeSlots.back();
      freeSlots.pop_back();
    }
    slots[slot].index = next;
    const bool read = steps.read(slots[slot]);
    {
      std::lock_guard lock(mutex);
      if (read) {
        cleaned[slot] = false;
        waiting.push_back(slot);
        order.push_back(slot);
      } else {
        freeSlots.push_back(slot);
      }
    }
    if (!read) break;
    workReady.notify_one();
  }

  {
    std::lock_guard lock(mutex);
    readingEnded = true;
    // After a failed write nothing more is written: drop what is left so
    // the writer does not wait for it.
    if (writeFailed) order.clear();
  }
  workReady.notify_all();
  frameCleaned.notify_one();
  writer.join();
  for (std::thread& thread : threads) thread.join();
  std::lock_guard lock(mutex);
  return !writeFailed;
}

}  // namespace vasquil_cli
