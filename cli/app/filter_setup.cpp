#include "app/filter_setup.h"

#include <iterator>
#include <vector>

#include "app/script_call.h"
#include "common/printable_text.h"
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

// A call of the settings' method with another number of arguments, in the
// user's words: how many whole numbers it takes, which, and an example.
std::optional<Failure> CheckArgumentCount(const ScriptCall& call, const std::string& text) {
  if (call.method != vasquil::kScriptMethod || call.arguments.size() == std::size(kSettings)) {
    return std::nullopt;
  }
  std::string which;
  std::string example;
  for (size_t index = 0; index < std::size(kSettings); ++index) {
    const vasquil::SettingDeclaration& setting = kSettings[index];
    if (index > 0) which += index + 1 == std::size(kSettings) ? " and " : ", ";
    if (index > 0) example += ", ";
    const std::string lowest = std::to_string(setting.lowest);
    which += std::string("the ") + setting.name + " (" + setting.unit +
             (setting.powerOfTwo ? " of at least " + lowest
                                 : " from " + lowest + " to " + std::to_string(setting.highest)) +
             ")";
    example += std::to_string(setting.defaultValue);
  }
  const size_t given = call.arguments.size();
  return BadCommandLine("--script: " + call.method + " takes " +
                        std::to_string(std::size(kSettings)) + " whole numbers, " + which +
                        ", as in " + call.method + "(" + example + "); '" + Printable(text) +
                        "' gives " + (given == 0 ? std::string("none") : std::to_string(given)));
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
  // The settings as Config's arguments, in the table's order: the defaults
  // the settings table declares (not read from the module loaded, which
  // keeps its own until a call sets them), or what --script set, with the
  // options given put in their place.
  ScriptCall call{vasquil::kScriptMethod, {}};
  for (const vasquil::SettingDeclaration& setting : kSettings) {
    call.arguments.push_back(setting.defaultValue);
  }
  if (commandLine.script) {
    Result<ScriptCall> script = ParseScriptCall(*commandLine.script);
    if (!script) {
      return BadCommandLine("--script: " + Printable(script.failure().text) + ": " +
                            Printable(*commandLine.script));
    }
    if (auto failure = CheckArgumentCount(*script, *commandLine.script)) return failure;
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
