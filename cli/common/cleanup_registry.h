// What a run stopped from outside (a signal) or by a library's failed
// internal check (an abort) leaves to clean up: the temporary files still
// open, the child processes still running, and the line an abort says. The
// stages only record here; the entry installs the handlers that act on it
// (app/signal_handlers.h). What the handlers call is safe in a handler.
#pragma once

#include <string>

namespace vasquil_cli {

// The line (without "vasquil: ") that an abort prints; empty for one that
// blames nothing in particular.
void SetAbortLine(const std::string& line);

// A file to remove if the program is stopped; -1 when no place is left.
int RegisterTemporary(const std::string& path);
void ForgetTemporary(int slot);

// A child process that the same signal stops, waited for before the
// program ends, so that no run goes on after it was stopped; -1 when no
// place is left.
int RegisterChild(int pid);
void ForgetChild(int slot);
// In a new child process: the parent's children are not its own.
void ForgetAllChildren();

// For the handlers: sends `signal` to every child registered and waits for
// them (they remove their own temporary files); removes the temporary files
// registered; writes the abort line, false when none is set.
void StopChildren(int signal);
void RemoveTemporaries();
bool SayAbortLine();

}  // namespace vasquil_cli
