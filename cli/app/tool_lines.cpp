/*
 * Prints prefixed lines on standard error and hands back a failure's status for the exit.
 */
#include "app/tool_lines.h"

#include <cstdio>

namespace vasquil_cli {

void Say(const std::string& message) {
  std::fprintf(stderr, "vasquil: %s\n", message.c_str());
  std::fflush(stderr);
}

int Fail(const Failure& failure) {
  Say(failure.text);
  return failure.status;
}

}  // namespace vasquil_cli
