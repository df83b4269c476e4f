// vasquil: cleans pictures and videos with the Vasquil filter module, loaded
// and driven through our own host exactly as the video host drives it; the
// files are read and written with ffmpeg's libraries in this process. Here
// the command line is parsed and the run chosen; the work is in the stages'
// libraries.
#include <cstdio>
#include <memory>
#include <new>
#include <string>

#include "app/batch_run.h"
#include "app/clean_one.h"
#include "app/command_line.h"
#include "app/filter_setup.h"
#include "app/heap_setup.h"
#include "app/join_one.h"
#include "app/module_location.h"
#include "app/signal_handlers.h"
#include "app/tool_lines.h"
#include "common/failure.h"
#include "common/printable_text.h"
#include "filter_instance.h"
#include "loaded_module.h"

namespace {

using namespace vasquil_cli;

int Run(int argc, char** argv) {
  Result<CommandLine> parsed = ParseCommandLine(argc, argv);
  if (!parsed) return Fail(parsed.failure());
  const CommandLine& commandLine = *parsed;
  if (commandLine.help) {
    std::fputs(UsageText().c_str(), stdout);
    return 0;
  }
  if (commandLine.version) {
    std::fputs(VersionText().c_str(), stdout);
    return 0;
  }
  // The join copies what the parts hold: no module takes part.
  if (commandLine.join) return JoinOne(commandLine);

  const std::string modulePath =
      commandLine.module.empty() ? DefaultModulePath() : commandLine.module;
  std::string error;
  auto module = vhost::LoadedModule::Load(modulePath, &error);
  if (!module) return Fail(Failed(Printable(error)));

  // The instance set up as the command line asks, which every job's
  // instance copies.
  auto configured = std::make_unique<vhost::FilterInstance>(*module);
  if (auto failure = ConfigureFilter(*configured, commandLine)) return Fail(*failure);
  if (commandLine.describe) {
    std::fputs(DescribeFilter(*configured, module->filter()->name).c_str(), stdout);
  }
  if (IsBatch(commandLine)) {
    const auto cleanOne = [&](const CommandLine& one, BlendedCount* count) {
      // In a process of its own: a copy of the configured instance.
      auto own = std::make_unique<vhost::FilterInstance>(*module);
      own->setSettings(configured->settings());
      return CleanOne(one, *module, std::move(own), count);
    };
    return RunBatch(commandLine, cleanOne, LittleBlendedHint(*configured));
  }
  if (!commandLine.format.empty()) {
    return Fail(BadCommandLine("--format goes with an output folder (--output-dir DIR)"));
  }
  if (commandLine.output.empty()) return 0;
  return CleanOne(commandLine, *module, std::move(configured), nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  KeepLargeBlocks();
  InstallSignalCleanup();
  try {
    return Run(argc, argv);
  } catch (const std::bad_alloc&) {
    return Fail(OutOfMemory());
  }
}
