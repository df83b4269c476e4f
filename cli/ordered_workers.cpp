#include "ordered_workers.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <deque>
#include <mutex>
#include <thread>

#include "worker_pace.h"

namespace vasquil_cli {
namespace {

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The processor time the calling thread has used. A worker's cleaning is
// timed by it, not by the clock on the wall: while the encoder's own threads
// keep every processor busy, a frame takes longer on the wall, but another
// worker would only share the same processors.
double ThreadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

}  // namespace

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

bool RunInOrder(unsigned workers, const FrameSteps& steps, WorkerUse use, unsigned* workersUsed) {
  workers = std::max(workers, 1u);
  std::vector<FrameSlot> slots(SlotsInFlight(workers));
  std::vector<bool> cleaned(slots.size(), false);
  std::deque<size_t> waiting;  // read, not yet taken by a worker
  std::deque<size_t> order;    // read and not yet written, in frame order
  std::vector<size_t> freeSlots;
  for (size_t i = slots.size(); i-- > 0;) freeSlots.push_back(i);
  std::mutex mutex;
  // One condition for each kind of waiter, so that an event wakes only the
  // thread that can act on it.
  std::condition_variable workReady, frameCleaned, slotFreed;
  bool readingEnded = false;
  bool writeFailed = false;
  // Workers 0 to active - 1 clean; the slots in use stay within what they
  // need. Both follow the pace, under the mutex.
  WorkerPace pace;
  unsigned active = use == WorkerUse::kAll ? workers : pace.Needed(workers);
  unsigned mostActive = active;
  size_t inUse = 0;
  unsigned writtenAtThisCount = 0;
  const auto followPace = [&] {
    if (use == WorkerUse::kAll) return;
    const unsigned needed = pace.Needed(workers);
    if (needed < active) {
      active = needed;
      writtenAtThisCount = 0;
    } else if (needed > active && writtenAtThisCount >= 2 * active) {
      // One more worker at a time, once the workers in use have each
      // written two frames or so: a worker's first frames, which fault in
      // its buffers, take longer than the rest, and an encoder takes its
      // first frames faster than the rest, until its look-ahead is full.
      ++active;
      writtenAtThisCount = 0;
      workReady.notify_all();
    }
    mostActive = std::max(mostActive, active);
  };

  std::vector<std::thread> threads;
  for (unsigned worker = 0; worker < workers; ++worker) {
    threads.emplace_back([&, worker] {
      for (;;) {
        size_t slot;
        {
          std::unique_lock lock(mutex);
          workReady.wait(lock, [&] {
            return writeFailed || readingEnded || (worker < active && !waiting.empty());
          });
          // Once reading ends, the workers still in use finish what is left.
          if (writeFailed || waiting.empty() || worker >= active) return;
          slot = waiting.front();
          waiting.pop_front();
        }
        const double start = ThreadSeconds();
        steps.clean(worker, slots[slot]);
        const double seconds = ThreadSeconds() - start;
        {
          std::lock_guard lock(mutex);
          cleaned[slot] = true;
          pace.Clean(seconds);
          followPace();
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
      slots[slot].writeUnpaced = false;
      const auto start = std::chrono::steady_clock::now();
      const bool ok = steps.write(slots[slot]);
      const double seconds = SecondsSince(start);
      {
        std::lock_guard lock(mutex);
        if (ok) {
          freeSlots.push_back(slot);
          --inUse;
          ++writtenAtThisCount;
          if (!slots[slot].writeUnpaced) pace.Write(seconds);
          followPace();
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
      slotFreed.wait(lock, [&] { return writeFailed || inUse < SlotsInFlight(active); });
      if (writeFailed) break;
      slot = freeSlots.back();
      freeSlots.pop_back();
      ++inUse;
    }
    slots[slot].index = next;
    const auto start = std::chrono::steady_clock::now();
    const bool read = steps.read(slots[slot]);
    const double seconds = SecondsSince(start);
    {
      std::lock_guard lock(mutex);
      if (read) {
        cleaned[slot] = false;
        waiting.push_back(slot);
        order.push_back(slot);
        pace.Read(seconds);
        followPace();
      } else {
        freeSlots.push_back(slot);
        --inUse;
      }
    }
    if (!read) break;
    workReady.notify_all();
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
  if (workersUsed != nullptr) *workersUsed = mostActive;
  return !writeFailed;
}

}  // namespace vasquil_cli
