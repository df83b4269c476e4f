// Why a step of the tool could not be done, as a value: the exit status the
// run ends with and the one line it says. Functions that may fail return an
// empty std::optional<Failure> when they succeed, or a Result<T> when they
// make something; main() prints the text and exits with the status.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace vasquil_cli {

constexpr int kFailed = 1;
constexpr int kBadCommandLine = 2;

struct Failure {
  int status = kFailed;
  std::string text;
};

// The run failed on a file, or on what the system lacked.
inline Failure Failed(std::string text) {
  return {kFailed, std::move(text)};
}
// The command line asks for something that cannot be done.
inline Failure BadCommandLine(std::string text) {
  return {kBadCommandLine, std::move(text)};
}
// The one line for memory that could not be had while writing `name`.
inline Failure OutOfMemory(const std::string& name) {
  return Failed(name + ": out of memory");
}
// The one line for memory that could not be had where no file is to blame
// (a reservation that threw, on whichever thread of the run).
inline Failure OutOfMemory() {
  return Failed("out of memory");
}
// The line for frame `index` (from 0) that cannot be converted for `name`
// (an input or an output) to or from the module's rows; `format` is the
// frame's AVPixelFormat.
Failure CannotConvert(const std::string& name, int64_t index, int format);

// What a step made, or why it could not.
template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T value) : held_(std::move(value)) {}
  Result(Failure failure) : held_(std::move(failure)) {}

  bool ok() const { return held_.index() == 0; }
  explicit operator bool() const { return ok(); }
  T& operator*() { return std::get<0>(held_); }
  const T& operator*() const { return std::get<0>(held_); }
  T* operator->() { return &std::get<0>(held_); }
  const T* operator->() const { return &std::get<0>(held_); }
  T take() { return std::move(std::get<0>(held_)); }
  const Failure& failure() const { return std::get<1>(held_); }

 private:
  std::variant<T, Failure> held_;
};

}  // namespace vasquil_cli
