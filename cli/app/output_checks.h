// What is checked of the outputs' names before anything is read or written.
#pragma once

#include <optional>

#include "app/command_line.h"
#include "common/failure.h"

namespace vasquil_cli {

// The names suit each other: the side-by-side output is neither OUTPUT nor
// INPUT, each output's folder exists and its name asks for a picture or a
// single-file video container. A failure has the bad command line's status.
std::optional<Failure> CheckOutputNames(const CommandLine& commandLine);

// The outputs may be written: none is the input unless -y says so, and an
// existing one is replaced only as the overwrite rule or the user allows.
std::optional<Failure> CheckOverwrite(const CommandLine& commandLine);

}  // namespace vasquil_cli
