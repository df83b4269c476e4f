// The frei0r interface as C++ sees it. The header declares C functions but
// has no extern "C" guard of its own, so without this wrapper every entry
// would be defined with a mangled name that no host looks up.
#pragma once

extern "C" {
#include <frei0r.h>
}
