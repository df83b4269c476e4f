// Where the filter module lies when the user names none: beside the program.
#pragma once

#include <string>

namespace vasquil_cli {

// vasquil.vdf on Windows, vasquil.so elsewhere, in the program's own folder.
std::string DefaultModulePath();

}  // namespace vasquil_cli
