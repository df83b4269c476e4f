/*
 * Vets the output names against the input, the folders, the file types and the overwrite rule.
 * Both functions stop at the first failure and return it, or nothing when all is well. The first
 * judges the names themselves; the second looks at what already lies there and may ask the user.
 */
#include "app/output_checks.h"

#include <string>

#include "app/overwrite_check.h"
#include "app/same_file.h"
#include "common/printable_text.h"
#include "output/output_names.h"
#include "output/pending_output.h"

namespace vasquil_cli {

std::optional<Failure> CheckOutputNames(const CommandLine& commandLine) {
  if (!commandLine.sideBySide.empty()) {
    const std::string name = Printable(commandLine.sideBySide);
    if (SameFile(commandLine.sideBySide, commandLine.output)) {
      return BadCommandLine(name + ": --side-by-side names the same file as OUTPUT");
    }
    if (SameFile(commandLine.sideBySide, commandLine.input)) {
      return BadCommandLine(name + ": --side-by-side names the INPUT file");
    }
  }
  for (const std::string* name : {&commandLine.output, &commandLine.sideBySide}) {
    if (name->empty()) continue;
    // The video name check runs only when the folder passed and the name is no picture's.
    std::optional<Failure> failure = PendingOutput(*name).CheckFolder();
    if (!failure && !IsPictureName(*name)) failure = CheckVideoName(*name);
    // Only the text is kept, so that the status becomes the bad command line's.
    if (failure) return BadCommandLine(failure->text);
  }
  return std::nullopt;
}

std::optional<Failure> CheckOverwrite(const CommandLine& commandLine) {
  // Comes before the loop, where MayWrite would treat OUTPUT as just another existing file and
  // might ask about it.
  if (auto refusal =
          InputOverwriteRefusal(commandLine.output, commandLine.input, commandLine.overwrite)) {
    return refusal;
  }
  for (const std::string* name : {&commandLine.output, &commandLine.sideBySide}) {
    if (name->empty()) continue;
    if (auto failure = MayWrite(*name, commandLine.overwrite)) return failure;
  }
  return std::nullopt;
}

}  // namespace vasquil_cli
