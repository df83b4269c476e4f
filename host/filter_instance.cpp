/*
 * Drives one filter of a loaded module the way its host would, through the procedures in the
 * filter's descriptor. The constructor builds an activation record over a settings buffer owned by
 * the instance and runs the module's init on it. Later calls hand the module that same record, so
 * settings changed between calls are what the next call sees. Describing, scripting and
 * configuring are optional in the descriptor and have a fallback when absent; running is not
 * checked.
 */
#include "filter_instance.h"

#include <algorithm>
#include <cstring>

#include "host_bitmap.h"

namespace vhost {
namespace {

// The host hands the description procedure a buffer of this size.
constexpr size_t kDescriptionBuffer = 128;
// Argument type word of an integer script value.
constexpr int32_t kIntegerArgument = 'i';

// A method's argument list in words: "0ii" (no result, two integers) is
// "2 whole numbers".
std::string ArgumentsInWords(const char* argumentList) {
  // An empty list must stop here too, since the loop starts one past the result letter and would
  // otherwise skip the terminator.
  if (argumentList == nullptr || *argumentList == '\0') return "arguments it does not declare";
  std::string kinds;
  size_t count = 0;
  for (const char* letter = argumentList + 1; *letter != '\0'; ++letter) {
    const char* kind = *letter == 'i' || *letter == 'l' ? "whole number"
                       : *letter == 'd'                 ? "number"
                       : *letter == 's'                 ? "text"
                                                        : "value";
    if (kinds.empty()) kinds = kind;
    // Mixed kinds fall back to "value" and stay there: "0id" gives "2 values".
    if (kinds != kind) kinds = "value";
    ++count;
  }
  if (count == 0) return "no arguments";
  return std::to_string(count) + " " + kinds + (count > 1 ? "s" : "");
}

}  // namespace

FilterInstance::FilterInstance(LoadedModule& module)
    : module_(module), descriptor_(*module.filter()) {
  // A negative declared size counts as 0, as the cast would make it huge. The floor of
  // sizeof(FilterSettings) keeps settings() and setSettings() inside the buffer whatever the
  // module declares.
  settingsRecord_.assign(
      std::max<size_t>(static_cast<size_t>(std::max(descriptor_.instanceDataSize, 0)),
                       sizeof(FilterSettings)),
      0);
  activation_.hostFilter = module_.filterRecord();
  // Points into the vector's storage, so settingsRecord_ must not be resized after this.
  activation_.settings = reinterpret_cast<FilterSettings*>(settingsRecord_.data());
  if (descriptor_.init != nullptr) initResult_ = descriptor_.init(&activation_, module_.services());
}

FilterSettings FilterInstance::settings() const {
  return *activation_.settings;
}

void FilterInstance::setSettings(const FilterSettings& settings) {
  *activation_.settings = settings;
}

int FilterInstance::Run(HostBitmap* source, HostBitmap* destination) {
  activation_.source = source;
  activation_.destination = destination;
  const int result = descriptor_.run(&activation_);
  // The bitmaps belong to the caller, and in the overload below they are locals, so the record
  // must not keep pointing at them.
  activation_.source = nullptr;
  activation_.destination = nullptr;
  return result;
}

int FilterInstance::Run(const uint32_t* source, uint32_t* destination, int32_t width,
                        int32_t height) {
  Bitmap sourceBitmap(const_cast<uint32_t*>(source), width, height, 32);
  Bitmap destinationBitmap(destination, width, height, 32);
  return Run(&sourceBitmap, &destinationBitmap);
}

std::string FilterInstance::Describe() {
  if (descriptor_.describe == nullptr) return {};
  char buffer[kDescriptionBuffer] = {};
  descriptor_.describe(&activation_, module_.services(), buffer);
  // Text that fills the whole buffer is cut to 127 characters, so building the string cannot read
  // past the end.
  buffer[kDescriptionBuffer - 1] = '\0';
  return buffer;
}

bool FilterInstance::ScriptString(std::string* call, int32_t bufferLength) {
  if (descriptor_.scriptString == nullptr) return false;
  // One guard byte past the length, to see the module never writes there.
  std::vector<char> buffer(static_cast<size_t>(std::max(bufferLength, 0)) + 1, '\x7F');
  const bool ok =
      descriptor_.scriptString(&activation_, module_.services(), buffer.data(), bufferLength);
  // The search leaves out the guard byte: unterminated text gives the full bufferLength
  // characters, and a length of 0 or less gives an empty string. The text is stored even when the
  // result is false.
  const auto end = std::find(buffer.begin(), buffer.end() - 1, '\0');
  call->assign(buffer.begin(), end);
  return ok && buffer.back() == '\x7F';
}

bool FilterInstance::CallScriptMethod(std::string_view name, const std::vector<int32_t>& arguments,
                                      std::string* error) {
  const ScriptObjectRecord* object = descriptor_.scriptObject;
  if (object == nullptr || object->methods == nullptr) {
    *error = "the filter has no script methods";
    return false;
  }
  // "0" for no result, then one "i" per integer argument.
  std::string argumentList(arguments.size() + 1, 'i');
  argumentList[0] = '0';
  // An entry with a null procedure ends the table. The first entry with the right name decides, so
  // a later one with the same name but other arguments is not reached.
  for (const ScriptMethodEntry* method = object->methods; method->procedure != nullptr; ++method) {
    if (method->name == nullptr || name != method->name) continue;
    if (method->argumentList == nullptr || argumentList != method->argumentList) {
      *error = std::string(name) + " takes " + ArgumentsInWords(method->argumentList) + ", not " +
               std::to_string(arguments.size());
      return false;
    }
    std::vector<ScriptValue> values(arguments.size());
    for (size_t i = 0; i < arguments.size(); ++i) {
      values[i].type = kIntegerArgument;
      values[i].intValue = arguments[i];
    }
    method->procedure(nullptr, &activation_, values.data(), static_cast<int32_t>(values.size()));
    return true;
  }
  *error = "the filter has no script method " + std::string(name);
  return false;
}

int FilterInstance::Configure(void* ownerWindow) {
  if (descriptor_.configure == nullptr) return -1;
  return descriptor_.configure(&activation_, module_.services(), ownerWindow);
}

}  // namespace vhost
