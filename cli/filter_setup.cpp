#include "filter_setup.h"

#include <vector>

#include "script_call.h"
#include "settings/setting_declarations.h"

namespace vasquil_cli {
namespace {

using vasquil::kSettings;

bool RunCall(vhost::FilterInstance& instance, const ScriptCall& call, const std::string& option,
             std::string* error) {
  std::string reason;
  if (!instance.CallScriptMethod(call.method, call.arguments, &reason)) {
    *error = option + ": " + reason;
    return false;
  }
  return true;
}

// The first setting option given, which an error of their call names.
std::string FirstSettingOption(const CommandLine& commandLine) {
  for (int index = 0; index < vasquil::kSettingCount; ++index) {
    if (commandLine.settings[index]) return kSettings[index].flag;
  }
  return "";
}

}  // namespace

bool ConfigureFilter(vhost::FilterInstance& instance, const CommandLine& commandLine,
                     std::string* error) {
  // The settings as Config's arguments, in the table's order: the module's
  // defaults, or what --script set, with the options given put in their place.
  ScriptCall call{vasquil::kScriptMethod, {}};
  for (const vasquil::SettingDeclaration& setting : kSettings) {
    call.arguments.push_back(setting.defaultValue);
  }
  if (commandLine.script) {
    ScriptCall script;
    std::string reason;
    if (!ParseScriptCall(*commandLine.script, &script, &reason)) {
      *error = "--script: " + reason + ": " + *commandLine.script;
      return false;
    }
    // The module refuses a call it does not have, so a call it ran is Config
    // with an argument for each setting.
    if (!RunCall(instance, script, "--script", error)) return false;
    call = script;
  }
  const std::string option = FirstSettingOption(commandLine);
  if (option.empty()) return true;
  for (int index = 0; index < vasquil::kSettingCount; ++index) {
    if (commandLine.settings[index]) call.arguments[index] = *commandLine.settings[index];
  }
  return RunCall(instance, call, option, error);
}

std::string DescribeFilter(vhost::FilterInstance& instance, const char* filterName) {
  std::string call;
  instance.ScriptString(&call);
  return std::string(filterName != nullptr ? filterName : "") + instance.Describe() + "\n" + call +
         "\n";
}

}  // namespace vasquil_cli
