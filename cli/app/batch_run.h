// Many inputs cleaned into one folder, each file on its own: a line for every
// file, the others still done when one fails. Pictures, which are one frame
// each, are cleaned several at once; videos one after the other, each with
// all the jobs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/blend_feedback.h"
#include "app/command_line.h"

namespace vasquil_cli {

// With --output-dir, several INPUTs, a folder as INPUT, or an existing
// folder (or a name ending in '/') as OUTPUT.
bool IsBatch(const CommandLine& commandLine);

// The files a batch reads: each INPUT, and in place of a folder its own
// files (not hidden ones, not those of folders within it), sorted. A folder
// that cannot be read adds a line to `errors`.
std::vector<std::string> BatchInputs(const std::vector<std::string>& inputs,
                                     std::vector<std::string>* errors);

// The output in `folder` for `input`: its name, with the extension `format`
// gives ("" keeps the input's).
std::string BatchOutputName(const std::string& input, const std::string& folder,
                            const std::string& format);

// Whether one more run that keeps `bytes` in flight may start beside
// `running` runs that keep `inFlight`: no more than `atOnce` at a time and
// within `budget`; when none runs, one always may.
bool MayStartBeside(size_t running, unsigned atOnce, uint64_t bytes, uint64_t inFlight,
                    uint64_t budget);

// Cleans one input into one output (both in the command line given),
// counts the pixels it blended and returns its exit status; called in a
// process of its own for every file.
using CleanOneFile = std::function<int(const CommandLine&, BlendedCount*)>;

// Returns 0 when every file was cleaned, 1 when any failed, 2 when the
// command line does not suit a batch. Each file's line gives its share of
// pixels blended; where some blended little, one line at the end adds
// `littleBlendedHint` (when not empty).
int RunBatch(const CommandLine& commandLine, const CleanOneFile& cleanOne,
             const std::string& littleBlendedHint);

}  // namespace vasquil_cli
