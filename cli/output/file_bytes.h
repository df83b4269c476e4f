// A small file read whole into memory, and written back whole with every
// write checked to the end: a full disk or a failed flush is a failure, not
// a cut file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vasquil_cli {

using Bytes = std::vector<uint8_t>;

// The file's bytes; false with the system's reason in `reason`.
bool ReadWholeFile(const std::string& path, Bytes* bytes, std::string* reason);

// Replaces the file's content with `bytes`, flushed to the disk; empty when
// every byte reached it, else the system's reason.
std::string WriteWholeFile(const std::string& path, const Bytes& bytes);

}  // namespace vasquil_cli
