// SIGINT, SIGTERM and SIGHUP end the program with 128 plus the signal's
// number (130, 143, 129) after removing the temporary files still open, so
// a stopped run leaves nothing behind, and with one line saying so. So does
// SIGABRT (134), which a library raises when one of its internal checks
// fails: its line blames what the run was reading.
#pragma once

#include <string>

namespace vasquil_cli {

void InstallSignalCleanup();

// The line (without "vasquil: ") that an abort prints; empty for one that
// blames nothing in particular.
void SetAbortLine(const std::string& line);

// A file to remove if a signal ends the program; -1 when no place is left.
int RegisterTemporary(const std::string& path);
void ForgetTemporary(int slot);

// A child process that the same signal stops, waited for before the
// program ends, so that no run goes on after it was stopped; -1 when no
// place is left.
int RegisterChild(int pid);
void ForgetChild(int slot);
// In a new child process: the parent's children are not its own.
void ForgetAllChildren();

}  // namespace vasquil_cli
