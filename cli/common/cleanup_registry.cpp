#include "common/cleanup_registry.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

namespace vasquil_cli {
namespace {

// Fixed storage: a handler may only read memory and call unlink().
constexpr int kSlots = 8;
constexpr size_t kPathBytes = 4096;
char paths[kSlots][kPathBytes];
// What each slot's path is: none, a temporary file, one being renamed into
// place, or an output in place (kept, so that a stop can count it).
enum SlotState : int { kFree, kTemporary, kCommitting, kInPlace };
std::atomic<int> states[kSlots];
// The line for an abort, as whole bytes; published by its length.
char abortLine[kPathBytes + 256];
std::atomic<size_t> abortLineBytes{0};
constexpr int kChildSlots = 1024;  // the most jobs
std::atomic<int> children[kChildSlots];
static_assert(std::atomic<int>::is_always_lock_free);
// Each child's line for a run that ended well, written before its pid is
// published; untouched slots cost no memory.
constexpr size_t kLineBytes = 2 * kPathBytes + 32;
char doneLines[kChildSlots][kLineBytes];
size_t doneLineBytes[kChildSlots];
std::atomic<int> outputsInPlace{0};
std::atomic<bool> parentSpeaks{false};

void SayBytes(const char* text, size_t bytes) {
  while (bytes > 0) {
    const ssize_t wrote = write(STDERR_FILENO, text, bytes);
    if (wrote <= 0) return;
    text += wrote;
    bytes -= size_t(wrote);
  }
}

void Say(const char* text) {
  SayBytes(text, std::strlen(text));
}

}  // namespace

void SetAbortLine(const std::string& line) {
  abortLineBytes.store(0, std::memory_order_release);
  if (line.empty()) return;
  const std::string text = "vasquil: " + line + "\n";
  const size_t bytes = std::min(text.size(), sizeof abortLine);
  std::memcpy(abortLine, text.data(), bytes);
  abortLineBytes.store(bytes, std::memory_order_release);
}

int RegisterTemporary(const std::string& path) {
  if (path.size() >= kPathBytes) return -1;
  for (int pass = 0; pass < 2; ++pass) {
    for (int i = 0; i < kSlots; ++i) {
      int expected = kFree;
      // Claimed first, filled in, then published: the handler reads a
      // slot's path only once it is complete.
      if (!states[i].compare_exchange_strong(expected, -1, std::memory_order_acquire)) continue;
      std::memcpy(paths[i], path.c_str(), path.size() + 1);
      states[i].store(kTemporary, std::memory_order_release);
      return i;
    }
    // All taken: the outputs in place make room, counted apart.
    for (int i = 0; i < kSlots; ++i) {
      int expected = kInPlace;
      if (states[i].compare_exchange_strong(expected, -1)) {
        CountOutputInPlace();
        states[i].store(kFree, std::memory_order_release);
      }
    }
  }
  return -1;
}

void ForgetTemporary(int slot) {
  if (slot < 0 || slot >= kSlots) return;
  int expected = kTemporary;
  states[slot].compare_exchange_strong(expected, kFree, std::memory_order_release);
}

void CommittingTemporary(int slot) {
  if (slot >= 0 && slot < kSlots) states[slot].store(kCommitting, std::memory_order_release);
}

void CommittedTemporary(int slot) {
  if (slot >= 0 && slot < kSlots) states[slot].store(kInPlace, std::memory_order_release);
}

void UncommittedTemporary(int slot) {
  if (slot >= 0 && slot < kSlots) states[slot].store(kTemporary, std::memory_order_release);
}

int RegisterChild(int pid, const std::string& doneLine) {
  const std::string text = doneLine.empty() ? "" : "vasquil: " + doneLine + "\n";
  for (int i = 0; i < kChildSlots; ++i) {
    int expected = 0;
    // Claimed with a negative pid, filled in, then published.
    if (!children[i].compare_exchange_strong(expected, -1, std::memory_order_acquire)) continue;
    doneLineBytes[i] = std::min(text.size(), kLineBytes);
    std::memcpy(doneLines[i], text.data(), doneLineBytes[i]);
    children[i].store(pid, std::memory_order_release);
    return i;
  }
  return -1;
}

void ForgetChild(int slot) {
  if (slot >= 0 && slot < kChildSlots) children[slot].store(0, std::memory_order_release);
}

void ForgetAllChildren() {
  for (std::atomic<int>& child : children) child.store(0, std::memory_order_release);
}

void StopChildren(int signal) {
  for (int i = 0; i < kChildSlots; ++i) {
    const int pid = children[i].load(std::memory_order_acquire);
    if (pid > 0) kill(pid, signal);
  }
  for (int i = 0; i < kChildSlots; ++i) {
    const int pid = children[i].load(std::memory_order_acquire);
    if (pid <= 0) continue;
    int status = 0;
    int result = 0;
    while ((result = waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
    }
    if (result == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0) {
      SayBytes(doneLines[i], doneLineBytes[i]);
      CountOutputInPlace();
    }
  }
}

void CountOutputInPlace() {
  outputsInPlace.fetch_add(1, std::memory_order_relaxed);
}

void LeaveStopLineToParent() {
  // What the parent counted is not this run's.
  outputsInPlace.store(0);
  parentSpeaks.store(true);
}

void SayStopAndExit(const char* name, int signal) {
  int written = outputsInPlace.load();
  for (const std::atomic<int>& state : states) written += state.load() == kInPlace ? 1 : 0;
  if (parentSpeaks.load()) _exit(written > 0 ? 0 : 128 + signal);
  Say("vasquil: stopped by ");
  Say(name);
  if (written == 0) {
    Say("; no output written\n");
  } else {
    char digits[16];
    size_t at = sizeof digits;
    for (int left = written; left > 0 && at > 0; left /= 10) digits[--at] = char('0' + left % 10);
    Say("; ");
    SayBytes(digits + at, sizeof digits - at);
    Say(written == 1 ? " output written\n" : " outputs written\n");
  }
  _exit(128 + signal);
}

void RemoveTemporaries() {
  for (int i = 0; i < kSlots; ++i) {
    const int state = states[i].load(std::memory_order_acquire);
    // A file being renamed is in place once its temporary name is gone.
    if (state == kCommitting && access(paths[i], F_OK) != 0) {
      states[i].store(kInPlace);
    } else if (state == kTemporary || state == kCommitting) {
      unlink(paths[i]);
      states[i].store(kFree);
    }
  }
}

bool SayAbortLine() {
  const size_t bytes = abortLineBytes.load(std::memory_order_acquire);
  if (bytes == 0) return false;
  SayBytes(abortLine, bytes);
  return true;
}

}  // namespace vasquil_cli
