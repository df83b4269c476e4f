// Text from files and libraries made safe for one line on a terminal.
#pragma once

#include <string>
#include <string_view>

namespace vasquil_cli {

// Control characters (and DEL) become \xNN, so a name or message read from a
// file can neither move the cursor nor break the line.
std::string Printable(std::string_view text);

// ffmpeg's libraries' error code as words ("No space left on device").
std::string AvErrorText(int code);

}  // namespace vasquil_cli
