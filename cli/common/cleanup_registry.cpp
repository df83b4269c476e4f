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
std::atomic<bool> inUse[kSlots];
static_assert(std::atomic<bool>::is_always_lock_free);
// The line for an abort, as whole bytes; published by its length.
char abortLine[kPathBytes + 256];
std::atomic<size_t> abortLineBytes{0};
constexpr int kChildSlots = 1024;  // the most jobs
std::atomic<int> children[kChildSlots];
static_assert(std::atomic<int>::is_always_lock_free);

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
  for (int i = 0; i < kSlots; ++i) {
    bool expected = false;
    // Claimed first, filled in, then published: the handler reads a slot
    // only once its path is complete.
    if (inUse[i].load() || paths[i][0] != '\0') continue;
    std::memcpy(paths[i], path.c_str(), path.size() + 1);
    if (inUse[i].compare_exchange_strong(expected, true, std::memory_order_release)) return i;
  }
  return -1;
}

void ForgetTemporary(int slot) {
  if (slot < 0 || slot >= kSlots) return;
  inUse[slot].store(false, std::memory_order_release);
  paths[slot][0] = '\0';
}

int RegisterChild(int pid) {
  for (int i = 0; i < kChildSlots; ++i) {
    int expected = 0;
    if (children[i].compare_exchange_strong(expected, pid, std::memory_order_release)) return i;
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
    while (pid > 0 && waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
}

void RemoveTemporaries() {
  for (int i = 0; i < kSlots; ++i) {
    if (inUse[i].load(std::memory_order_acquire)) unlink(paths[i]);
  }
}

bool SayAbortLine() {
  size_t bytes = abortLineBytes.load(std::memory_order_acquire);
  const char* text = abortLine;
  if (bytes == 0) return false;
  while (bytes > 0) {
    const ssize_t wrote = write(STDERR_FILENO, text, bytes);
    if (wrote <= 0) break;
    text += wrote;
    bytes -= size_t(wrote);
  }
  return true;
}

}  // namespace vasquil_cli
