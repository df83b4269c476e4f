// Settings reach the filter the way the host gives them: through the
// module's own script method, so every conversion is the module's.
#pragma once

#include <optional>
#include <string>

#include "app/command_line.h"
#include "common/failure.h"
#include "filter_instance.h"

namespace vasquil_cli {

// Applies --script, then --threshold and --spacing, to an instance that holds
// the module's defaults. A failure names the option.
std::optional<Failure> ConfigureFilter(vhost::FilterInstance& instance,
                                       const CommandLine& commandLine);

// The filter's name with the description line, then the script call.
std::string DescribeFilter(vhost::FilterInstance& instance, const char* filterName);

}  // namespace vasquil_cli
