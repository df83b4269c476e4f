// The module's two process-wide values, shared between calls.
#pragma once

#include "host_interface.h"

namespace vasquil {

// What registerFilter returned, for the module exit.
extern void* filterHandle;
// Refilled by every FilterInit; FilterRun takes the bitmap class table from it.
extern HostClassTables hostClassTables;

}  // namespace vasquil
