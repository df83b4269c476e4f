// An output that exists already is replaced only when the user says so, the
// way ffmpeg does it: -y replaces it, -n keeps it, and otherwise the user is
// asked on a terminal and the run is refused anywhere else.
#pragma once

#include <string>

#include "app/command_line.h"
#include "common/failure.h"

namespace vasquil_cli {

// Nothing when `path` may be written: it does not exist, or the rule or the
// user's answer lets it be replaced. Otherwise the failure names it and says
// why.
std::optional<Failure> MayWrite(const std::string& path, CommandLine::Overwrite rule);

// The refusal to write `output` over `input` itself, which only -y allows
// (with the bad command line's status); nothing when the two are different
// files or -y is given.
std::optional<Failure> InputOverwriteRefusal(const std::string& output, const std::string& input,
                                             CommandLine::Overwrite rule);

}  // namespace vasquil_cli
