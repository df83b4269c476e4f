// vasquil: cleans pictures and videos with the Vasquil filter module, loaded
// and driven through our own host exactly as the video host drives it.
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#if !defined(_WIN32)
#include <csignal>
#endif

#include "cleaning_jobs.h"
#include "command_line.h"
#include "filter_setup.h"
#include "input_kind.h"
#include "loaded_module.h"
#include "module_location.h"
#include "pending_output.h"
#include "picture_file.h"

namespace {

using namespace vasquil_cli;

// Exit statuses: 2 for a run refused over its options, filter settings or output names, 1 for the
// other failures.
constexpr int kFailed = 1;
constexpr int kBadCommandLine = 2;

int Fail(const std::string& message, int status = kFailed) {
  std::fprintf(stderr, "vasquil: %s\n", message.c_str());
  return status;
}

// The output names must suit the input before any work is done.
bool CheckOutputNames(const CommandLine& commandLine, InputKind kind, std::string* error) {
  if (kind == InputKind::kPicture) {
    // An empty name is an output that was not asked for, so it is passed over here and in the
    // folder check below.
    for (const std::string* name : {&commandLine.output, &commandLine.sideBySide}) {
      if (!name->empty() && !IsPictureOutputName(*name)) {
        *error = *name + ": a picture is written as .png or .bmp";
        return false;
      }
    }
  } else if (IsPictureOutputName(commandLine.output)) {
    *error = commandLine.output + ": a video is written as a video file (.mp4, .mkv, ...)";
    return false;
  }
  for (const std::string* name : {&commandLine.output, &commandLine.sideBySide}) {
    if (!name->empty() && !PendingOutput(*name).CheckFolder(error)) return false;
  }
  return true;
}

// Takes the jobs asked for, or else the processor count, which is 0 when the system cannot tell
// and then becomes 1. More workers than frames would have nothing to do: 8 jobs on a video of 3
// frames give 3 workers. A frame count that is not above 0 sets no cap.
unsigned WorkerCount(const CommandLine& commandLine, const VideoInfo& info) {
  unsigned workers = commandLine.jobs != 0 ? commandLine.jobs : std::thread::hardware_concurrency();
  if (workers == 0) workers = 1;
  if (info.frameCount > 0 && info.frameCount < workers)
    workers = static_cast<unsigned>(info.frameCount);
  return workers;
}

// Checks come before work: the filter is configured before the input is looked at, so a wrong
// setting ends the run early, and describing the filter needs neither input nor output. The module
// is declared ahead of the filter instances made from it, so it is destroyed after them.
int Run(int argc, char** argv) {
  CommandLine commandLine;
  std::string error;
  if (!ParseCommandLine(argc, argv, &commandLine, &error)) return Fail(error, kBadCommandLine);
  if (commandLine.help) {
    std::fputs(UsageText().c_str(), stdout);
    return 0;
  }

  const std::string modulePath =
      commandLine.module.empty() ? DefaultModulePath() : commandLine.module;
  auto module = vhost::LoadedModule::Load(modulePath, &error);
  if (!module) return Fail(error);

  auto configured = std::make_unique<vhost::FilterInstance>(*module);
  if (!ConfigureFilter(*configured, commandLine, &error)) return Fail(error, kBadCommandLine);
  if (commandLine.describe) {
    std::fputs(DescribeFilter(*configured, module->filter()->name).c_str(), stdout);
  }
  if (commandLine.output.empty()) return 0;

  VideoInfo info;
  const InputKind kind = ClassifyInput(commandLine.input, &info, &error);
  if (kind == InputKind::kRefused) return Fail(error);
  if (!CheckOutputNames(commandLine, kind, &error)) return Fail(error, kBadCommandLine);
  if (kind == InputKind::kPicture) {
    return CleanPictureFile(commandLine, *configured, &error) ? 0 : Fail(error);
  }

  std::vector<std::unique_ptr<vhost::FilterInstance>> instances;
  // The configured instance becomes the first worker's; `configured` is null from here on, so its
  // settings are read through instances.front().
  instances.push_back(std::move(configured));
  while (instances.size() < WorkerCount(commandLine, info)) {
    instances.push_back(std::make_unique<vhost::FilterInstance>(*module));
    // Every further worker gets the first one's settings, so that a frame comes out alike
    // whichever worker cleans it.
    instances.back()->setSettings(instances.front()->settings());
  }
  return CleanVideoFile(commandLine, info, instances, &error) ? 0 : Fail(error);
}

}  // namespace

int main(int argc, char** argv) {
#if !defined(_WIN32)
  // An encoder that gives up closes its pipe; that must come back as a
  // failed write, not end the program.
  std::signal(SIGPIPE, SIG_IGN);
#endif
  return Run(argc, argv);
}
