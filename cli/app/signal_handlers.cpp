#include "app/signal_handlers.h"

#include <signal.h>
#include <unistd.h>

#include <csignal>
#include <cstring>

#include "common/cleanup_registry.h"

namespace vasquil_cli {
namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGABRT};

void SayConstant(const char* text) {
  for (size_t bytes = std::strlen(text); bytes > 0;) {
    const ssize_t wrote = write(STDERR_FILENO, text, bytes);
    if (wrote <= 0) return;
    text += wrote;
    bytes -= size_t(wrote);
  }
}

void RemoveAndExit(int signal) {
  // The children remove their own temporary files; the program ends after them.
  StopChildren(signal);
  RemoveTemporaries();
  switch (signal) {
    case SIGINT:
      SayStopAndExit("SIGINT", signal);
    case SIGTERM:
      SayStopAndExit("SIGTERM", signal);
    case SIGHUP:
      SayStopAndExit("SIGHUP", signal);
    default:
      if (!SayAbortLine()) {
        SayConstant("vasquil: stopped by a failed internal check; no output written\n");
      }
  }
  _exit(128 + signal);
}

}  // namespace

void InstallSignalCleanup() {
  struct sigaction action {};
  action.sa_handler = RemoveAndExit;
  sigemptyset(&action.sa_mask);
  for (int signal : kSignals) sigaddset(&action.sa_mask, signal);
  for (int signal : kSignals) sigaction(signal, &action, nullptr);
  // A closed pipe on standard output comes back as a failed write.
  std::signal(SIGPIPE, SIG_IGN);
}

}  // namespace vasquil_cli
