/*
 * Runs the built program as a child process and works out, through the host library, the picture
 * it ought to produce. A test usually makes a fresh folder, writes its input there, runs the
 * program, and compares the files and captured text with the host's result. Programs and test
 * folders are found from the current directory, so the tests must be started in the build folder.
 * Pictures have their top row first and the host's frames their bottom row first, so rows are
 * turned over on the way in and again on the way out.
 */
#include "program_under_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "child_process.h"
#include "support/module_under_test.h"
#include "support/synthetic_frames.h"

namespace vasquil_test {
namespace fs = std::filesystem;

namespace {

// A Windows program's text streams end lines with "\r\n".
std::string UnixLineEnds(std::string text) {
  // Compacts the text in place; the write position never passes the read position. Only a '\r'
  // directly before '\n' is dropped, so a lone one stays visible to the tests.
  size_t to = 0;
  for (size_t from = 0; from < text.size(); ++from) {
    if (text[from] == '\r' && from + 1 < text.size() && text[from + 1] == '\n') continue;
    text[to++] = text[from];
  }
  text.resize(to);
  return text;
}

}  // namespace

ProgramRun RunVasquil(const std::vector<std::string>& arguments,
                      const std::vector<std::string>* environment) {
  return RunProgram((fs::current_path() / VASQUIL_PROGRAM_FILE).string(), arguments, environment);
}

ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const std::vector<std::string>* environment) {
  std::vector<std::string> command = {program};
  command.insert(command.end(), arguments.begin(), arguments.end());
  vasquil_cli::ChildProcess::StartFailure failure;
  std::string error;
  auto child = vasquil_cli::ChildProcess::Start(command, {.readOutput = true}, &failure, &error,
                                                environment);
  ProgramRun run;
  if (!child) {
    ADD_FAILURE() << "cannot run " << command[0] << ": " << error;
    // The status is still -1 here, so a caller that expects success fails as well.
    return run;
  }
  // Output is drained before the wait; a child blocked on a full pipe would otherwise never exit.
  run.output = UnixLineEnds(child->ReadAll());
  run.status = child->Wait();
  run.errors = UnixLineEnds(child->errorOutput());
  return run;
}

std::string FreshFolder(const std::string& name) {
  const fs::path folder = fs::current_path() / "cli-test-files" / name;
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder.string();
}

std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  // Directory iteration has no fixed order, and the tests compare whole lists.
  std::sort(names.begin(), names.end());
  return names;
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  // The temporary stream closes at the end of this statement, so the file is complete before a
  // program reads it.
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string ReadBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

vasquil_cli::Picture NoisyTestPicture(int32_t width, int32_t height, bool withAlpha,
                                      uint64_t seed) {
  const auto words = NoisyPicture(width, height, 40, seed);
  vasquil_cli::Picture picture{width, height, withAlpha, {}};
  for (uint32_t word : words) {
    for (int shift : {0, 8, 16}) picture.bgra.push_back(static_cast<uint8_t>(word >> shift));
    // A picture without alpha carries 255 in every fourth byte.
    picture.bgra.push_back(withAlpha ? static_cast<uint8_t>(word >> 24) : 255);
  }
  return picture;
}

vasquil_cli::Picture CleanedByHost(const vasquil_cli::Picture& source, int32_t threshold,
                                   int32_t spacing) {
  vhost::FilterInstance configured(ModuleUnderTest());
  std::string error;
  EXPECT_TRUE(configured.CallScriptMethod("Config", {threshold, spacing}, &error)) << error;

  const int32_t w = source.width, h = source.height;
  auto byteAt = [&](const vasquil_cli::Picture& picture, int32_t row, int32_t column, int b) {
    return picture.bgra[(static_cast<size_t>(row) * w + column) * 4 + b];
  };
  // Frame row r is the picture's row h - 1 - r.
  std::vector<uint32_t> frame(static_cast<size_t>(w) * h);
  for (int32_t r = 0; r < h; ++r) {
    for (int32_t k = 0; k < w; ++k) {
      const int32_t row = h - 1 - r;
      // Blue lands in the low byte: 1, 2, 3, 255 becomes 0xFF030201. Alpha is widened to unsigned
      // first, because 255 << 24 does not fit an int.
      frame[static_cast<size_t>(r) * w + k] =
          byteAt(source, row, k, 0) | byteAt(source, row, k, 1) << 8 |
          byteAt(source, row, k, 2) << 16 | uint32_t{byteAt(source, row, k, 3)} << 24;
    }
  }
  const auto cleaned = CleanThroughHost(frame, w, h, configured.settings());
  // Starting from a copy keeps the size and the alpha; only the three colour bytes are replaced
  // below.
  vasquil_cli::Picture result = source;
  for (int32_t r = 0; r < h; ++r) {
    for (int32_t k = 0; k < w; ++k) {
      const uint32_t word = cleaned[static_cast<size_t>(r) * w + k];
      uint8_t* to = &result.bgra[(static_cast<size_t>(h - 1 - r) * w + k) * 4];
      to[0] = static_cast<uint8_t>(word);
      to[1] = static_cast<uint8_t>(word >> 8);
      to[2] = static_cast<uint8_t>(word >> 16);
    }
  }
  return result;
}

}  // namespace vasquil_test
