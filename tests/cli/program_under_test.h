// The vasquil program of this build, run as a user runs it, and what it
// should give, worked out through our own host library.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "picture_file.h"

namespace vasquil_test {

struct ProgramRun {
  int status = -1;
  std::string output;
  std::string errors;
};

// Runs `program` with these arguments (its name comes first by itself);
// `environment`, when given, is its whole environment.
ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const std::vector<std::string>* environment = nullptr);
// The program of this build, in the build folder.
ProgramRun RunVasquil(const std::vector<std::string>& arguments,
                      const std::vector<std::string>* environment = nullptr);

// A fresh, empty folder for one test's files.
std::string FreshFolder(const std::string& name);
// The files in a folder, by name.
std::vector<std::string> FilesIn(const std::string& folder);
void WriteBytes(const std::string& path, const std::string& bytes);
std::string ReadBytes(const std::string& path);

// A picture of smooth gradients with noise, in the tool's row layout.
vasquil_cli::Picture NoisyTestPicture(int32_t width, int32_t height, bool withAlpha, uint64_t seed);

// What the host gives for a picture under the settings that the module's
// Config(threshold, spacing) sets: rows turned into a bottom-up frame of
// pixel words, cleaned by a new instance, and turned back, with the source's
// alpha where the filter blended.
vasquil_cli::Picture CleanedByHost(const vasquil_cli::Picture& source, int32_t threshold,
                                   int32_t spacing);

}  // namespace vasquil_test
