// One INPUT cleaned into its outputs: the command line turned into what
// each stage is told, the input opened within the memory the run may use,
// a cleaner for each job, the run, and what it has to say.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/blend_feedback.h"
#include "app/command_line.h"
#include "common/run_result.h"
#include "filter_instance.h"
#include "input/media_input.h"
#include "input/reading_options.h"
#include "loaded_module.h"
#include "run/clean_run.h"
#include "run/frame_cleaner.h"

namespace vasquil_cli {

// What the run is told of the command line.
RunRequest RunRequestOf(const CommandLine& commandLine);

// What the reading is told: --keep-going, and no frame larger than one job
// can clean in `memory`, the memory the run's jobs are bounded by, of which
// the decoder's frames take no more than all of it.
ReadingOptions ReadingOptionsOf(const CommandLine& commandLine, uint64_t memory);

// A cleaner for each job: as many as `jobs` asks (0: the usable
// processors), within what `memory` holds of the input's frames, one for a
// picture, no more than the frames the input states. The instances beyond
// the first, which is set up as the command line asks, copy its settings;
// every instance is created and configured before the first frame runs:
// creating one has the module refill state that every running frame reads.
std::vector<FrameCleaner> MakeCleaners(
    unsigned jobs, bool sideBySide, const MediaInput& input, uint64_t memory,
    vhost::LoadedModule& module, std::vector<std::unique_ptr<vhost::FilterInstance>>& instances);

// One INPUT into one OUTPUT, with the module loaded and `configured`, the
// instance set up as the command line asks; returns the exit status. In a
// batch (`batchCount` given) the outputs may be replaced, and the share of
// pixels blended is counted there, not shown: the batch says one line a file.
int CleanOne(const CommandLine& commandLine, vhost::LoadedModule& module,
             std::unique_ptr<vhost::FilterInstance> configured, BlendedCount* batchCount);

// The threshold to try where a run with `instance`'s settings blends little.
std::string LittleBlendedHint(const vhost::FilterInstance& instance);

}  // namespace vasquil_cli
