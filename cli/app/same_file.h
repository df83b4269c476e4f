// Whether two names the user gave lead to one file, which the tool never
// writes over the other.
#pragma once

#include <string>

namespace vasquil_cli {

// True when the two names lead to one file (the same path, a link to it, or
// another spelling of it), whether it exists yet or not.
bool SameFile(const std::string& a, const std::string& b);

}  // namespace vasquil_cli
