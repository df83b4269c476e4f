// vasquil --join PARTS... --from VIDEO OUTPUT: the names checked as for a
// run, then the parts put together (run/part_join.h).
#pragma once

#include "app/command_line.h"

namespace vasquil_cli {

// Returns the exit status.
int JoinOne(const CommandLine& commandLine);

}  // namespace vasquil_cli
