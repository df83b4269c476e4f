// Where the filter module lies when the user names none: beside the program,
// or where the install rules put it.
#pragma once

#include <string>

namespace vasquil_cli {

// vasquil.vdf on Windows, vasquil.so elsewhere, in the program's own folder;
// on Linux, when there is none there, ../lib/vasquil/vasquil.so from it.
std::string DefaultModulePath();

}  // namespace vasquil_cli
