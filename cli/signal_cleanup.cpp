#include "signal_cleanup.h"

#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstring>

namespace vasquil_cli {
namespace {

// Fixed storage: the handler may only read memory and call unlink().
constexpr int kSlots = 8;
constexpr size_t kPathBytes = 4096;
char paths[kSlots][kPathBytes];
std::atomic<bool> inUse[kSlots];
static_assert(std::atomic<bool>::is_always_lock_free);

void RemoveAndExit(int signal) {
  for (int i = 0; i < kSlots; ++i) {
    if (inUse[i].load(std::memory_order_acquire)) unlink(paths[i]);
  }
  _exit(128 + signal);
}

}  // namespace

void InstallSignalCleanup() {
  struct sigaction action {};
  action.sa_handler = RemoveAndExit;
  sigemptyset(&action.sa_mask);
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&action.sa_mask, signal);
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
  // A closed pipe on standard output comes back as a failed write.
  std::signal(SIGPIPE, SIG_IGN);
}

int RegisterTemporary(const std::string& path) {
  // The closing zero has to fit too, so the longest path is 4095 bytes.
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
  // Withdrawn before the path is cleared; the empty path then marks the slot free for
  // RegisterTemporary.
  inUse[slot].store(false, std::memory_order_release);
  paths[slot][0] = '\0';
}

}  // namespace vasquil_cli
