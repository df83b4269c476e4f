// The frei0r plugin file of this build, loaded as a frei0r host loads it:
// with dlopen, every entry looked up by name.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

extern "C" {
#include <frei0r.h>
}

namespace vasquil_frei0r_test {

struct LoadedPlugin {
  int (*init)();
  void (*deinit)();
  void (*getPluginInfo)(f0r_plugin_info_t*);
  void (*getParamInfo)(f0r_param_info_t*, int);
  f0r_instance_t (*construct)(unsigned, unsigned);
  void (*destruct)(f0r_instance_t);
  void (*setParamValue)(f0r_instance_t, f0r_param_t, int);
  void (*getParamValue)(f0r_instance_t, f0r_param_t, int);
  void (*update)(f0r_instance_t, double, const uint32_t*, uint32_t*);
  void (*update2)(f0r_instance_t, double, const uint32_t*, const uint32_t*, const uint32_t*,
                  uint32_t*);

  // Sets a double parameter and reads it back.
  double Set(f0r_instance_t instance, int index, double value) const;
  double Get(f0r_instance_t instance, int index) const;
};

// Loaded once per program; a file that does not load, or lacks an entry,
// ends the program.
const LoadedPlugin& PluginUnderTest();

// An instance with the given settings as frei0r doubles, destroyed with its
// scope.
class PluginInstance {
 public:
  PluginInstance(unsigned width, unsigned height, double threshold = 0.5, double spacing = 0.2);
  ~PluginInstance();
  PluginInstance(const PluginInstance&) = delete;
  PluginInstance& operator=(const PluginInstance&) = delete;

  f0r_instance_t get() const { return instance_; }
  std::vector<uint32_t> Update(const std::vector<uint32_t>& frame) const;

 private:
  f0r_instance_t instance_;
};

}  // namespace vasquil_frei0r_test
