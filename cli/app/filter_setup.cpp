#include "app/filter_setup.h"

#include <vector>

#include "app/script_call.h"
#include "settings/setting_declarations.h"

namespace vasquil_cli {
namespace {

using vasquil::kSettings;

std::optional<Failure> RunCall(vhost::FilterInstance& instance, const ScriptCall& call,
                               const std::string& option) {
  std::string reason;
  if (!instance.CallScriptMethod(call.method, call.arguments, &reason)) {
    return BadCommandLine(option + ": " + reason);
  }
  return std::nullopt;
}

// The first setting option given, which an error of their call names.
std::string FirstSettingOption(const CommandLine& commandLine) {
  for (int index = 0; index < vasquil::kSettingCount; ++index) {
    if (commandLine.settings[index]) return kSettings[index].flag;
  }
  return "";
}

}  // namespace

std::optional<Failure> ConfigureFilter(vhost::FilterInstance& instance,
                                       const CommandLine& commandLine) {
  // The settings as Config's arguments, in the table's order: the module's
  // defaults, or what --script set, with the options given put in their place.
  ScriptCall call{vasquil::kScriptMethod, {}};
  for (const vasquil::SettingDeclaration& setting : kSettings) {
    call.arguments.push_back(setting.defaultValue);
  }
  if (commandLine.script) {
    Result<ScriptCall> script = ParseScriptCall(*commandLine.script);
    if (!script) {
      return BadCommandLine("--script: " + script.failure().text + ": " + *commandLine.script);
    }
    // The module refuses a call it does not have, so a call it ran is Config
    // with an argument for each setting.
    if (auto failure = RunCall(instance, *script, "--script")) return failure;
    call = script.take();
  }
  const std::string option = FirstSettingOption(commandLine);
  if (option.empty()) return std::nullopt;
  for (int index = 0; index < vasquil::kSettingCount; ++index) {
    if (commandLine.settings[index]) call.arguments[index] = *commandLine.settings[index];
  }
  return RunCall(instance, call, option);
}

std::string DescribeFilter(vhost::FilterInstance& instance, const char* filterName) {
  std::string call;
  instance.ScriptString(&call);
  return std::string(filterName != nullptr ? filterName : "") + instance.Describe() + "\n" + call +
         "\n";
}

}  // namespace vasquil_cli
