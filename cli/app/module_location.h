// Where the filter module lies when the user names none.
#pragma once

#include <string>

namespace vasquil_cli {

// vasquil.so beside the program, or at ../lib/vasquil/vasquil.so from the
// program's folder (the installed layout: bin/vasquil, lib/vasquil/). When
// neither is there, the name beside the program, for the error line.
std::string DefaultModulePath();

}  // namespace vasquil_cli
