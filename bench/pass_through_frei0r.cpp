// A frei0r filter that only copies its frame: run in a host in the place of
// the plugin, it shows what the host itself spends on a frei0r filter in its
// chain, whatever the filter does, beside what the plugin adds to it.
#include <cstddef>
#include <cstring>
#include <new>

// The header has no extern "C" guard of its own.
extern "C" {
#include <frei0r.h>
}

namespace {

struct Instance {
  unsigned width;
  unsigned height;
};

}  // namespace

extern "C" {

int f0r_init() {
  return 1;
}

void f0r_deinit() {}

void f0r_get_plugin_info(f0r_plugin_info_t* info) {
  info->name = "passthrough";
  info->author = "Vasquil benchmarks";
  info->plugin_type = F0R_PLUGIN_TYPE_FILTER;
  info->color_model = F0R_COLOR_MODEL_RGBA8888;
  info->frei0r_version = FREI0R_MAJOR_VERSION;
  info->major_version = 1;
  info->minor_version = 0;
  info->num_params = 0;
  info->explanation = "Copies the frame unchanged";
}

void f0r_get_param_info(f0r_param_info_t*, int) {}

f0r_instance_t f0r_construct(unsigned int width, unsigned int height) {
  return new (std::nothrow) Instance{width, height};
}

void f0r_destruct(f0r_instance_t instance) {
  delete static_cast<Instance*>(instance);
}

void f0r_set_param_value(f0r_instance_t, f0r_param_t, int) {}

void f0r_get_param_value(f0r_instance_t, f0r_param_t, int) {}

void f0r_update(f0r_instance_t instance, double, const uint32_t* in, uint32_t* out) {
  const auto* frame = static_cast<const Instance*>(instance);
  if (in != out) std::memmove(out, in, size_t{frame->width} * frame->height * sizeof(uint32_t));
}

}  // extern "C"
