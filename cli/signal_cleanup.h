// SIGINT, SIGTERM and SIGHUP end the program with 128 plus the signal's
// number (130, 143, 129) after removing the temporary files still open, so
// a stopped run leaves nothing behind.
#pragma once

#include <string>

namespace vasquil_cli {

void InstallSignalCleanup();

// A file to remove if a signal ends the program; -1 when no place is left.
int RegisterTemporary(const std::string& path);
void ForgetTemporary(int slot);

}  // namespace vasquil_cli
