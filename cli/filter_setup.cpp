#include "filter_setup.h"

#include "script_call.h"

namespace vasquil_cli {
namespace {

bool RunCall(vhost::FilterInstance& instance, const ScriptCall& call, const std::string& option,
             std::string* error) {
  std::string reason;
  if (!instance.CallScriptMethod(call.method, call.arguments, &reason)) {
    *error = option + ": " + reason;
    return false;
  }
  return true;
}

}  // namespace

bool ConfigureFilter(vhost::FilterInstance& instance, const CommandLine& commandLine,
                     std::string* error) {
  if (commandLine.script) {
    ScriptCall call;
    std::string reason;
    if (!ParseScriptCall(*commandLine.script, &call, &reason)) {
      *error = "--script: " + reason + ": " + *commandLine.script;
      return false;
    }
    if (!RunCall(instance, call, "--script", error)) return false;
  }
  if (!commandLine.threshold && !commandLine.spacing) return true;

  // The value not given stays as the module has it: read both back from the
  // call the module itself writes, then change only what was asked for.
  const std::string option = commandLine.threshold ? "--threshold" : "--spacing";
  std::string current;
  ScriptCall call;
  std::string reason;
  if (!instance.ScriptString(&current) || !ParseScriptCall(current, &call, &reason) ||
      call.arguments.size() != 2) {
    *error = option + ": the module wrote an unreadable script call '" + current + "'";
    return false;
  }
  if (commandLine.threshold) call.arguments[0] = *commandLine.threshold;
  if (commandLine.spacing) call.arguments[1] = *commandLine.spacing;
  return RunCall(instance, call, option, error);
}

std::string DescribeFilter(vhost::FilterInstance& instance, const char* filterName) {
  std::string call;
  instance.ScriptString(&call);
  return std::string(filterName != nullptr ? filterName : "") + instance.Describe() + "\n" + call +
         "\n";
}

}  // namespace vasquil_cli
