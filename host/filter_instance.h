// One instance of a loaded module's filter, created, configured and run as
// the video host does it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "binding/host_interface.h"
#include "loaded_module.h"

namespace vhost {

class FilterInstance {
 public:
  // Reserves the settings record at the descriptor's size and calls init.
  explicit FilterInstance(LoadedModule& module);

  FilterSettings settings() const;
  void setSettings(const FilterSettings& settings);
  int initResult() const { return initResult_; }

  // Runs one frame; both bitmaps belong to the caller.
  int Run(HostBitmap* source, HostBitmap* destination);
  // Runs one frame of gapless 32-bit pixels, row 0 first in memory.
  int Run(const uint32_t* source, uint32_t* destination, int32_t width, int32_t height);

  std::string Describe();
  // The script call the host would save; false when the module reports
  // failure, with whatever the module left in the buffer.
  bool ScriptString(std::string* call, int32_t bufferLength = 128);
  // Runs a script method by name with integer arguments; false, with a
  // reason, when there is no such method or its argument list differs.
  bool CallScriptMethod(std::string_view name, const std::vector<int32_t>& arguments,
                        std::string* error);
  int Configure(void* ownerWindow);

  HostActivation* activation() { return &activation_; }

 private:
  LoadedModule& module_;
  const FilterDescriptor& descriptor_;
  std::vector<unsigned char> settingsRecord_;
  HostActivation activation_{};
  int initResult_ = 0;
};

}  // namespace vhost
