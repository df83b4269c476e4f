// A filter module loaded the way the video host loads one: through its
// exported entry, with our own operation table, until it is unloaded.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "binding/host_interface.h"

namespace vhost {

class LoadedModule {
 public:
  struct Options {
    // Answer registerFilter with null, as a host that refuses the filter.
    bool refuseRegistration = false;
  };

  // Loads the module file and calls its entry. On failure returns null and
  // says why in `error`: the file does not load, has no entry, or the entry
  // reports failure or registers nothing.
  static std::unique_ptr<LoadedModule> Load(const std::string& path, std::string* error);
  static std::unique_ptr<LoadedModule> Load(const std::string& path, const Options& options,
                                            std::string* error);

  // Calls the module exit, then unloads the file.
  ~LoadedModule();
  LoadedModule(const LoadedModule&) = delete;
  LoadedModule& operator=(const LoadedModule&) = delete;

  // The filter the module registered; null where the host refused it.
  const FilterDescriptor* filter() const { return descriptor_; }
  int32_t registeredDescriptorSize() const { return descriptorSize_; }
  int entryResult() const { return entryResult_; }
  int32_t interfaceVersion() const { return interfaceVersion_; }
  int32_t compatibleVersion() const { return compatibleVersion_; }
  // The handle registerFilter gave out, and the handles unregisterFilter got.
  void* filterHandle() const { return filterHandleGiven_; }
  const std::vector<void*>& unregisteredHandles() const { return unregistered_; }
  // The record the module's filter procedures reach through hostFilter.
  HostFilterRecord* filterRecord() { return &filterRecord_.record; }
  const HostServices* services() const;
  void* instanceHandle() const { return moduleRecord_.record.instanceHandle; }

  // Calls the module exit now (the destructor then does not), to watch what
  // it hands to unregisterFilter.
  void CallModuleExit();

 private:
  LoadedModule() = default;

  friend struct HostCallbacks;

  // The records the module sees, each followed by the way back to its host.
  struct HostedModuleRecord {
    HostModuleRecord record;
    LoadedModule* host;
  };
  struct HostedFilterRecord {
    HostFilterRecord record;
    LoadedModule* host;
  };

  HostedModuleRecord moduleRecord_{};
  HostedFilterRecord filterRecord_{};
  Options options_;
  void* library_ = nullptr;
  ModuleDeinitProc deinit_ = nullptr;
  bool exitCalled_ = false;
  const FilterDescriptor* descriptor_ = nullptr;
  int32_t descriptorSize_ = 0;
  int entryResult_ = -1;
  int32_t interfaceVersion_ = -1;
  int32_t compatibleVersion_ = -1;
  void* filterHandleGiven_ = nullptr;
  std::vector<void*> unregistered_;
};

}  // namespace vhost
