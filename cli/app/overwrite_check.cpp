/*
 * Decides whether an existing output may be replaced, from the overwrite rule and, for kAsk, from
 * an answer typed on the terminal. Nothing is written to the outputs here; the caller gets either
 * nothing or a failure to report.
 */
#include "app/overwrite_check.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "app/same_file.h"
#include "common/printable_text.h"

namespace vasquil_cli {
namespace {

// ffmpeg's question and its reading of the answer: yes only for a line that
// starts with y or Y.
bool UserSaysYes(const std::string& path) {
  std::fprintf(stderr, "File '%s' already exists. Overwrite? [y/N] ", Printable(path).c_str());
  std::fflush(stderr);
  char answer[64] = {};
  // End of input or a read error counts as no; the newline ends the question's line.
  if (std::fgets(answer, sizeof answer, stdin) == nullptr) {
    std::fputc('\n', stderr);
    return false;
  }
  return answer[0] == 'y' || answer[0] == 'Y';
}

}  // namespace

std::optional<Failure> MayWrite(const std::string& path, CommandLine::Overwrite rule) {
  struct stat status {};
  // lstat does not follow links, so a link whose target is gone still counts as existing.
  if (lstat(path.c_str(), &status) != 0) return std::nullopt;
  const std::string name = Printable(path);
  switch (rule) {
    case CommandLine::Overwrite::kYes:
      return std::nullopt;
    case CommandLine::Overwrite::kNo:
      return Failed(name + ": already exists; not overwritten (-n)");
    case CommandLine::Overwrite::kAsk:
      break;
  }
  // The question goes to standard error and the answer comes from standard input, so both must be
  // terminals before anything is asked.
  if (!isatty(STDIN_FILENO) || !isatty(STDERR_FILENO)) {
    return Failed(name + ": already exists; give -y to overwrite it or -n to keep it");
  }
  if (UserSaysYes(path)) return std::nullopt;
  return Failed(name + ": already exists; not overwritten");
}

std::optional<Failure> InputOverwriteRefusal(const std::string& output, const std::string& input,
                                             CommandLine::Overwrite rule) {
  if (rule == CommandLine::Overwrite::kYes || !SameFile(output, input)) return std::nullopt;
  return BadCommandLine(Printable(output) + ": is the INPUT file; give -y to replace it");
}

}  // namespace vasquil_cli
