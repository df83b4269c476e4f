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
// Around the rename that puts the temporary file in place: from then on a
// stop counts it as an output written (once its temporary name is gone)
// and does not remove it.
void CommittingTemporary(int slot);
void CommittedTemporary(int slot);
void UncommittedTemporary(int slot);  // the rename failed

// A child process that the same signal stops, waited for before the
// program ends, so that no run goes on after it was stopped; -1 when no
// place is left. `doneLine` (without "vasquil: ") is said for it if it
// turns out to have ended well by then.
int RegisterChild(int pid, const std::string& doneLine = "");
void ForgetChild(int slot);
// In a new child process: the parent's children are not its own.
void ForgetAllChildren();

// An output put in place (a child's, in the parent): the line a signal
// ends with says how many.
void CountOutputInPlace();
// In a batch's run: a signal ends it without a line, with status 0 when its
// output is already in place; the batch says what was written.
void LeaveStopLineToParent();

// For the handlers: sends `signal` to every child registered and waits for
// them (they remove their own temporary files), saying the line of each
// that ended well; removes the temporary files registered; writes the abort
// line, false when none is set; writes the line of a stop by `name`
// ("SIGINT"), with how many outputs were put in place, or ends silently as
// LeaveStopLineToParent asks, and exits.
void StopChildren(int signal);
void RemoveTemporaries();
bool SayAbortLine();
[[noreturn]] void SayStopAndExit(const char* name, int signal);

}  // namespace vasquil_cli
