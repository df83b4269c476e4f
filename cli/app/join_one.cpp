/*
 * Checks the output's name against everything the join reads, then hands the parts to JoinParts
 * and turns the outcome into an exit status. The checks come first, so a bad name ends the run
 * before any joining starts.
 */
#include "app/join_one.h"

#include "app/overwrite_check.h"
#include "app/same_file.h"
#include "app/tool_lines.h"
#include "common/library_log.h"
#include "common/printable_text.h"
#include "output/output_names.h"
#include "output/pending_output.h"
#include "run/part_join.h"

namespace vasquil_cli {
namespace {

// OUTPUT is a video name in an existing folder, none of the files read, and
// may be written.
std::optional<Failure> CheckJoinOutput(const CommandLine& commandLine) {
  const std::string& output = commandLine.output;
  const std::string name = Printable(output);
  std::optional<Failure> failure = PendingOutput(output).CheckFolder();
  if (!failure) failure = CheckVideoName(output);
  // Either failure is reported again as a command line error, keeping only its text.
  if (failure) return BadCommandLine(failure->text);
  if (SameFile(output, commandLine.joinSource)) {
    return BadCommandLine(name + ": names the video given to --from");
  }
  for (const std::string& part : commandLine.inputs) {
    if (SameFile(output, part)) return BadCommandLine(name + ": names one of the PARTS");
  }
  // Comes last because it may ask the user, who should not be asked about a name the checks above
  // refuse.
  return MayWrite(output, commandLine.overwrite);
}

}  // namespace

int JoinOne(const CommandLine& commandLine) {
  if (auto failure = CheckJoinOutput(commandLine)) return Fail(*failure);
  CaptureLibraryLog();
  std::vector<std::string> notices;
  const JoinRequest request{
      commandLine.inputs,
      commandLine.joinSource,
      commandLine.output,
      {commandLine.noSound, commandLine.noSubtitles, commandLine.noData, commandLine.maps}};
  if (auto failure = JoinParts(request, &notices)) return Fail(*failure);
  // Notices are printed only after a successful join; on failure just the failure is reported.
  for (const std::string& notice : notices) Say(notice);
  return 0;
}

}  // namespace vasquil_cli
