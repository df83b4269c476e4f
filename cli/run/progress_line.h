// "frames 120/300, 45.2 fps, 0:04 left" on one line of the error stream,
// redrawn in place, and only when that stream is a terminal.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

namespace vasquil_cli {

class ProgressLine {
 public:
  // total 0: unknown, shown without the time left.
  ProgressLine(std::FILE* stream, int64_t total);
  void Update(int64_t done);
  // Ends the line, so what follows starts on a line of its own.
  void Finish();

  static std::string Format(int64_t done, int64_t total, double seconds);

 private:
  using Clock = std::chrono::steady_clock;
  std::FILE* stream_;
  bool shown_;
  int64_t total_;
  int64_t done_ = 0;
  Clock::time_point start_ = Clock::now();
  Clock::time_point lastDrawn_{};
  size_t lastLength_ = 0;
  void Draw();
};

}  // namespace vasquil_cli
