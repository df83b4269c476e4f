// A picture's size read from its header alone, for the formats whose
// header says it in a few bytes (PNG, JPEG, WebP): a batch plans its runs
// from it without reading the picture's metadata, which each run reads.
#pragma once

#include <string>

namespace vasquil_cli {

// False for another format or a header cut short.
bool HeaderPictureSize(const std::string& path, int* width, int* height);

}  // namespace vasquil_cli
