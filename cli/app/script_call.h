// A script call as the host saves it: "Config(500, 4)", or the whole line of
// a saved script, "VirtualDub.video.filters.instance[0].Config(500, 4);".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/failure.h"

namespace vasquil_cli {

struct ScriptCall {
  std::string method;
  std::vector<int32_t> arguments;
};

// A failure says what was expected and at which column (from 1).
Result<ScriptCall> ParseScriptCall(std::string_view text);

}  // namespace vasquil_cli
