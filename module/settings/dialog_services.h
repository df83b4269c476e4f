// The window system's dialog services that the configuration dialog uses.
// On Windows they are the real ones; elsewhere a small fake of our own
// provides the same calls, so the dialog's rules build and run everywhere.
#pragma once

#if defined(_WIN32)
#include <windows.h>
#else
#include "dialog_fake.h"
#endif
