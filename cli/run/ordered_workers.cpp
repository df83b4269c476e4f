#include "run/ordered_workers.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <deque>
#include <mutex>
#include <thread>

#include "run/worker_pace.h"

namespace vasquil_cli {
namespace {

// Runs `step`; the seconds it took on the wall's clock.
template <typename Step>
double WallSeconds(const Step& step) {
  const auto start = std::chrono::steady_clock::now();
  step();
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

// The slots a run keeps in flight while this many workers clean: enough
// that no worker waits while a frame is read or written, and few enough to
// bound the memory.
size_t SlotsInFlight(unsigned workers) {
  return size_t{workers} * 2 + 2;
}

// One run's slots and queues, shared by its threads under one mutex.
// Reading, cleaning and writing all run at once: the calling thread reads
// frames into free slots, the workers clean them, and a writing thread of
// its own hands them on in order and frees their slots. Reading and writing
// on separate threads keeps the decoder and the encoder busy together, which
// is what lets more workers clean more frames a second.
class OrderedRun {
 public:
  OrderedRun(unsigned workers, const FrameSteps& steps, WorkerUse use)
      : workers_(workers),
        steps_(steps),
        use_(use),
        slots_(SlotsInFlight(workers)),
        cleaned_(slots_.size(), false),
        active_(use == WorkerUse::kAll ? workers : pace_.Needed(workers)),
        mostActive_(active_) {
    for (size_t i = slots_.size(); i-- > 0;) freeSlots_.push_back(i);
  }

  // Returns false when a write failed; sets `mostActive` to the most
  // workers that cleaned at once.
  bool Run(unsigned* mostActive) {
    std::vector<std::thread> threads;
    std::thread writer;
    try {
      threads.reserve(workers_);
      for (unsigned worker = 0; worker < workers_; ++worker) {
        threads.emplace_back([this, worker] { Clean(worker); });
      }
      writer = std::thread([this] { Write(); });
    } catch (...) {
      // A thread the system would not start: those started end at once,
      // and the caller hears why.
      {
        std::lock_guard lock(mutex_);
        writeFailed_ = true;
        readingEnded_ = true;
      }
      workReady_.notify_all();
      frameCleaned_.notify_all();
      if (writer.joinable()) writer.join();
      for (std::thread& thread : threads) thread.join();
      throw;
    }
    Read();
    {
      std::lock_guard lock(mutex_);
      readingEnded_ = true;
      // After a failed write nothing more is written: drop what is left so
      // the writer does not wait for it.
      if (writeFailed_) order_.clear();
    }
    workReady_.notify_all();
    frameCleaned_.notify_one();
    writer.join();
    for (std::thread& thread : threads) thread.join();
    std::lock_guard lock(mutex_);
    *mostActive = mostActive_;
    return !writeFailed_;
  }

 private:
  // Under the mutex: workers 0 to active_ - 1 clean, and the slots in use
  // stay within what they need; both follow the pace.
  void FollowPace() {
    if (use_ == WorkerUse::kAll) return;
    const unsigned needed = pace_.Needed(workers_);
    if (needed < active_) {
      active_ = needed;
      writtenAtThisCount_ = 0;
    } else if (needed > active_ && writtenAtThisCount_ >= 2 * active_) {
      // One more worker at a time, once the workers in use have each
      // written two frames or so: a worker's first frames, which fault in
      // its buffers, take longer than the rest, and an encoder takes its
      // first frames faster than the rest, until its look-ahead is full.
      ++active_;
      writtenAtThisCount_ = 0;
      workReady_.notify_all();
    }
    mostActive_ = std::max(mostActive_, active_);
  }

  // The calling thread reads frames into free slots until the input ends
  // or a write fails.
  void Read() {
    for (int64_t next = 0;; ++next) {
      size_t slot;
      {
        std::unique_lock lock(mutex_);
        slotFreed_.wait(lock, [&] { return writeFailed_ || inUse_ < SlotsInFlight(active_); });
        if (writeFailed_) return;
        slot = freeSlots_.back();
        freeSlots_.pop_back();
        ++inUse_;
      }
      slots_[slot].index = next;
      bool read = false;
      const double seconds = WallSeconds([&] { read = steps_.read(slots_[slot]); });
      {
        std::lock_guard lock(mutex_);
        if (read) {
          cleaned_[slot] = false;
          waiting_.push_back(slot);
          order_.push_back(slot);
          pace_.Read(seconds);
          FollowPace();
        } else {
          freeSlots_.push_back(slot);
          --inUse_;
        }
      }
      if (!read) return;
      workReady_.notify_all();
    }
  }

  void Clean(unsigned worker) {
    for (;;) {
      size_t slot;
      {
        std::unique_lock lock(mutex_);
        workReady_.wait(lock, [&] {
          return writeFailed_ || readingEnded_ || (worker < active_ && !waiting_.empty());
        });
        // Once reading ends, the workers still in use finish what is left.
        if (writeFailed_ || waiting_.empty() || worker >= active_) return;
        slot = waiting_.front();
        waiting_.pop_front();
      }
      const double start = ThreadSeconds();
      steps_.clean(worker, slots_[slot]);
      const double seconds = ThreadSeconds() - start;
      {
        std::lock_guard lock(mutex_);
        cleaned_[slot] = true;
        pace_.Clean(seconds);
        FollowPace();
      }
      frameCleaned_.notify_one();
    }
  }

  // On a thread of its own: hands the cleaned frames on in order and frees
  // their slots.
  void Write() {
    for (;;) {
      size_t slot;
      {
        std::unique_lock lock(mutex_);
        frameCleaned_.wait(lock, [&] {
          return (!order_.empty() && cleaned_[order_.front()]) || (readingEnded_ && order_.empty());
        });
        if (order_.empty()) return;
        slot = order_.front();
        order_.pop_front();
      }
      slots_[slot].writeUnpaced = false;
      bool ok = false;
      const double seconds = WallSeconds([&] { ok = steps_.write(slots_[slot]); });
      {
        std::lock_guard lock(mutex_);
        if (ok) {
          freeSlots_.push_back(slot);
          --inUse_;
          ++writtenAtThisCount_;
          if (!slots_[slot].writeUnpaced) pace_.Write(seconds);
          FollowPace();
        } else {
          writeFailed_ = true;
        }
      }
      if (!ok) {
        workReady_.notify_all();
        slotFreed_.notify_one();
        return;
      }
      slotFreed_.notify_one();
    }
  }

  const unsigned workers_;
  const FrameSteps& steps_;
  const WorkerUse use_;
  std::vector<FrameSlot> slots_;
  std::vector<bool> cleaned_;
  std::deque<size_t> waiting_;  // read, not yet taken by a worker
  std::deque<size_t> order_;    // read and not yet written, in frame order
  std::vector<size_t> freeSlots_;
  std::mutex mutex_;
  // One condition for each kind of waiter, so that an event wakes only the
  // thread that can act on it.
  std::condition_variable workReady_, frameCleaned_, slotFreed_;
  bool readingEnded_ = false;
  bool writeFailed_ = false;
  WorkerPace pace_;
  unsigned active_;
  unsigned mostActive_;
  size_t inUse_ = 0;
  unsigned writtenAtThisCount_ = 0;
};

}  // namespace

bool RunInOrder(unsigned workers, const FrameSteps& steps, WorkerUse use, unsigned* workersUsed) {
  unsigned mostActive = 0;
  const bool wroteAll = OrderedRun(std::max(workers, 1u), steps, use).Run(&mostActive);
  if (workersUsed != nullptr) *workersUsed = mostActive;
  return wroteAll;
}

}  // namespace vasquil_cli
