// Settings reach the filter the way the host gives them: through the
// module's own script method, so every conversion is the module's.
#pragma once

#include <string>

#include "command_line.h"
#include "filter_instance.h"

namespace vasquil_cli {

// Applies --script, then --threshold and --spacing, to an instance that holds
// the module's defaults. On failure `error` names the option.
bool ConfigureFilter(vhost::FilterInstance& instance, const CommandLine& commandLine,
                     std::string* error);

// The filter's name with the description line, then the script call.
std::string DescribeFilter(vhost::FilterInstance& instance, const char* filterName);

}  // namespace vasquil_cli
