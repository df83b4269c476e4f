// Cleaning one input file into its outputs, once the input is known to be a
// picture or a video.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "command_line.h"
#include "filter_instance.h"
#include "video_probe.h"

namespace vasquil_cli {

bool CleanPictureFile(const CommandLine& commandLine, vhost::FilterInstance& instance,
                      std::string* error);

// One instance per worker thread, every one created and configured before
// the first frame runs: creating an instance has the module refill state
// that every running frame reads.
bool CleanVideoFile(const CommandLine& commandLine, const VideoInfo& info,
                    const std::vector<std::unique_ptr<vhost::FilterInstance>>& instances,
                    std::string* error);

}  // namespace vasquil_cli
