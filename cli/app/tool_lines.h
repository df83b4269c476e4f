// The tool's own lines on the error stream: "vasquil: " and one line.
#pragma once

#include <string>

#include "common/failure.h"

namespace vasquil_cli {

void Say(const std::string& message);

// Says the failure's line; returns its exit status.
int Fail(const Failure& failure);

}  // namespace vasquil_cli
