// SIGINT, SIGTERM and SIGHUP end the program with 128 plus the signal's
// number (130, 143, 129) after removing the temporary files still open, so
// a stopped run leaves nothing behind, and with one line saying so. So does
// SIGABRT (134), which a library raises when one of its internal checks
// fails: its line blames what the run was reading (SetAbortLine). What is
// removed and stopped is what the stages registered (common/cleanup_registry.h).
#pragma once

namespace vasquil_cli {

void InstallSignalCleanup();

}  // namespace vasquil_cli
