/*
 * Loads the module file once and runs each frame through a new filter instance over that shared
 * module.
 */
#include "module_under_test.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace vasquil_test {

vhost::LoadedModule& ModuleUnderTest() {
  static std::unique_ptr<vhost::LoadedModule> module = [] {
    std::string error;
    auto loaded = vhost::LoadedModule::Load(VASQUIL_MODULE_FILE, &error);
    if (!loaded) {
      std::fprintf(stderr, "cannot load the module under test: %s\n", error.c_str());
      // Ends the program, so a null module never reaches the dereference below.
      std::abort();
    }
    return loaded;
  }();
  return *module;
}

std::vector<uint32_t> CleanThroughHost(const std::vector<uint32_t>& source, int32_t width,
                                       int32_t height, const FilterSettings& settings) {
  vhost::FilterInstance instance(ModuleUnderTest());
  instance.setSettings(settings);
  // The fill value makes pixels that the run leaves unwritten stand out.
  std::vector<uint32_t> destination(source.size(), 0xDEADBEEF);
  instance.Run(source.data(), destination.data(), width, height);
  return destination;
}

}  // namespace vasquil_test
