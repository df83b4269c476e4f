/*
 * Loads a filter module and plays the host towards it. Load opens the library, prepares the
 * records, and calls the module's entry, which calls back into RegisterFilter; that stores the
 * descriptor in the LoadedModule found through the handle. Unloading goes the other way: the
 * module exit runs, reporting handles to UnregisterFilter, and only then is the library closed.
 * The descriptor is kept as a pointer, not a copy, so it must not be used after that.
 */
#include "loaded_module.h"

#include "host_bitmap.h"
#include "library_loader.h"

namespace vhost {

// The host's side of the operation table. The module handle that the entry
// receives is the module record inside LoadedModule, so every callback finds
// its host without any global state.
struct HostCallbacks {
  static LoadedModule* FromModuleHandle(void* moduleHandle) {
    // The cast holds because the handle is the address of the whole hosted record; the module sees
    // only its first member.
    return static_cast<LoadedModule::HostedModuleRecord*>(moduleHandle)->host;
  }
  static LoadedModule* FromFilterHandle(void* filterHandle) {
    return static_cast<LoadedModule::HostedFilterRecord*>(filterHandle)->host;
  }

  static void* VASQUIL_CDECL RegisterFilter(void* moduleHandle, const FilterDescriptor* descriptor,
                                            int32_t size) {
    LoadedModule* host = FromModuleHandle(moduleHandle);
    // A larger size is accepted, a smaller one refused, since fields up to the end of
    // FilterDescriptor are read later.
    if (host->options_.refuseRegistration || descriptor == nullptr ||
        size < static_cast<int32_t>(sizeof(FilterDescriptor))) {
      return nullptr;
    }
    host->descriptor_ = descriptor;
    host->descriptorSize_ = size;
    host->filterHandleGiven_ = &host->filterRecord_;
    return host->filterHandleGiven_;
  }

  static void VASQUIL_CDECL UnregisterFilter(void* filterHandle) {
    // A module that was refused hands back null, which leads to no host;
    // the module exit is then the one running on this thread.
    LoadedModule* host = filterHandle != nullptr ? FromFilterHandle(filterHandle) : exiting;
    // Null handles are recorded too, so a caller can see what a refused module passed back.
    if (host != nullptr) host->unregistered_.push_back(filterHandle);
  }

  static thread_local LoadedModule* exiting;

  static void VASQUIL_CDECL FillClassTables(HostClassTables* tables) {
    tables->bitmapClassTable = Bitmap::ClassTable();
  }
};

thread_local LoadedModule* HostCallbacks::exiting = nullptr;

namespace {

// The order must match HostServices; the two zeros fill operations this host does not provide,
// keeping FillClassTables in the fifth slot.
const HostServices kServices = {
    HostCallbacks::RegisterFilter,  HostCallbacks::UnregisterFilter, 0, 0,
    HostCallbacks::FillClassTables,
};

}  // namespace

const HostServices* LoadedModule::services() const {
  return &kServices;
}

std::unique_ptr<LoadedModule> LoadedModule::Load(const std::string& path, std::string* error) {
  return Load(path, Options{}, error);
}

std::unique_ptr<LoadedModule> LoadedModule::Load(const std::string& path, const Options& options,
                                                 std::string* error) {
  std::unique_ptr<LoadedModule> module(new LoadedModule);
  module->options_ = options;
  module->library_ = OpenLibrary(path, error);
  if (module->library_ == nullptr) return nullptr;
  // These links must be set before the entry runs, because its callbacks find this object through
  // them.
  module->moduleRecord_.host = module.get();
  module->moduleRecord_.record.instanceHandle = module->library_;
  module->filterRecord_.host = module.get();
  module->filterRecord_.record.module = &module->moduleRecord_.record;

  auto init =
      reinterpret_cast<ModuleInitProc>(FindSymbol(module->library_, "VirtualdubFilterModuleInit2"));
  module->deinit_ = reinterpret_cast<ModuleDeinitProc>(
      FindSymbol(module->library_, "VirtualdubFilterModuleDeinit"));
  if (init == nullptr || module->deinit_ == nullptr) {
    *error = path + ": not a filter module (no VirtualdubFilterModuleInit2 entry)";
    CloseLibrary(module->library_);
    // Clearing both members keeps the destructor from closing the library a second time or calling
    // a module exit whose entry never ran.
    module->library_ = nullptr;
    module->deinit_ = nullptr;
    return nullptr;
  }
  module->entryResult_ = init(&module->moduleRecord_, &kServices, &module->interfaceVersion_,
                              &module->compatibleVersion_);
  // Checked before the entry's result, so an entry that fails without registering is reported as
  // having registered no filter. From here on, returning null destroys the module object, which
  // runs the module exit and closes the library.
  if (module->descriptor_ == nullptr && !options.refuseRegistration) {
    *error = path + ": the module registered no filter";
    return nullptr;
  }
  if (module->entryResult_ != 0 && !options.refuseRegistration) {
    *error = path + ": the module's entry failed with " + std::to_string(module->entryResult_);
    return nullptr;
  }
  return module;
}

void LoadedModule::CallModuleExit() {
  if (exitCalled_ || deinit_ == nullptr) return;
  // Set before the call, so the exit runs at most once even if it is requested again from inside.
  exitCalled_ = true;
  HostCallbacks::exiting = this;
  deinit_(&moduleRecord_, &kServices);
  HostCallbacks::exiting = nullptr;
}

LoadedModule::~LoadedModule() {
  CallModuleExit();
  // The exit procedure's code lies in the library, so closing has to come after it.
  if (library_ != nullptr) CloseLibrary(library_);
}

}  // namespace vhost
