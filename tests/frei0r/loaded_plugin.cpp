/*
 * Opens the plugin with dlopen, resolves its ten entries into one table of function pointers, and
 * builds the instance wrapper on that table. The first call of PluginUnderTest loads the file and
 * runs init; later calls return the same table. The wrapper's constructor, destructor and Update
 * all reach the plugin through it. The library handle is not kept or closed, so the pointers stay
 * valid until the program ends.
 */
#include "loaded_plugin.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace vasquil_frei0r_test {
namespace {

// Entry is deduced from the table's field. dlsym knows no signatures, so a field declared with the
// wrong type would still compile and resolve.
template <typename Entry>
void Find(void* library, const char* name, Entry* entry) {
  *entry = reinterpret_cast<Entry>(dlsym(library, name));
  if (*entry == nullptr) {
    std::fprintf(stderr, "%s: no entry %s\n", VASQUIL_FREI0R_FILE, name);
    std::abort();
  }
}

LoadedPlugin Load() {
  // RTLD_NOW makes an unresolved function fail here rather than in the middle of a test.
  void* library = dlopen(VASQUIL_FREI0R_FILE, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    std::fprintf(stderr, "cannot load %s: %s\n", VASQUIL_FREI0R_FILE, dlerror());
    std::abort();
  }
  LoadedPlugin plugin{};
  Find(library, "f0r_init", &plugin.init);
  Find(library, "f0r_deinit", &plugin.deinit);
  Find(library, "f0r_get_plugin_info", &plugin.getPluginInfo);
  Find(library, "f0r_get_param_info", &plugin.getParamInfo);
  Find(library, "f0r_construct", &plugin.construct);
  Find(library, "f0r_destruct", &plugin.destruct);
  Find(library, "f0r_set_param_value", &plugin.setParamValue);
  Find(library, "f0r_get_param_value", &plugin.getParamValue);
  Find(library, "f0r_update", &plugin.update);
  Find(library, "f0r_update2", &plugin.update2);
  return plugin;
}

}  // namespace

const LoadedPlugin& PluginUnderTest() {
  // A static local is initialised once even when several threads arrive together, so init has
  // finished before any caller gets the table.
  static const LoadedPlugin plugin = [] {
    LoadedPlugin loaded = Load();
    loaded.init();
    return loaded;
  }();
  return plugin;
}

double LoadedPlugin::Set(f0r_instance_t instance, int index, double value) const {
  setParamValue(instance, &value, index);
  return Get(instance, index);
}

double LoadedPlugin::Get(f0r_instance_t instance, int index) const {
  // Stays -1 if the plugin writes nothing.
  double value = -1;
  getParamValue(instance, &value, index);
  return value;
}

PluginInstance::PluginInstance(unsigned width, unsigned height, double threshold, double spacing)
    : instance_(PluginUnderTest().construct(width, height)) {
  if (instance_ == nullptr) std::abort();
  PluginUnderTest().Set(instance_, 0, threshold);
  PluginUnderTest().Set(instance_, 1, spacing);
}

PluginInstance::~PluginInstance() {
  PluginUnderTest().destruct(instance_);
}

std::vector<uint32_t> PluginInstance::Update(const std::vector<uint32_t>& frame) const {
  // The filler makes pixels that the plugin leaves unwritten show up in comparisons.
  std::vector<uint32_t> out(frame.size(), 0xDEADBEEF);
  PluginUnderTest().update(instance_, 0.0, frame.data(), out.data());
  return out;
}

}  // namespace vasquil_frei0r_test
