// The frei0r entries: what ffmpeg's frei0r filter, MLT (melt, Kdenlive,
// Shotcut) and GStreamer's frei0r elements call. Only these are exported.
#include <new>

#include "frei0r_api.h"
#include "plugin_instance.h"
#include "settings/setting_declarations.h"
#include "vasquil_version.h"

#define VASQUIL_FREI0R_EXPORT __attribute__((visibility("default")))

namespace {

using vasquil_frei0r::PluginInstance;

PluginInstance* InstanceOf(f0r_instance_t instance) {
  return static_cast<PluginInstance*>(instance);
}

}  // namespace

extern "C" {

// There is nothing process-wide to set up or tear down, so both may be called
// any number of times, in any order (MLT calls init twice and deinit never).
VASQUIL_FREI0R_EXPORT int f0r_init() {
  return 1;
}

VASQUIL_FREI0R_EXPORT void f0r_deinit() {}

VASQUIL_FREI0R_EXPORT void f0r_get_plugin_info(f0r_plugin_info_t* info) {
  if (info == nullptr) return;
  info->name = "Vasquil";
  info->author = "The Vasquil developers";
  info->plugin_type = F0R_PLUGIN_TYPE_FILTER;
  // Debian 12's MLT hands red-first frames to every filter whatever model it
  // declares, so all hosts are asked for red first. The module's own order is
  // blue first, but it treats red and blue alike: the picture is the module's
  // either way (frame_order.h).
  info->color_model = F0R_COLOR_MODEL_RGBA8888;
  info->frei0r_version = FREI0R_MAJOR_VERSION;
  info->major_version = VASQUIL_VERSION_MAJOR;
  info->minor_version = VASQUIL_VERSION_MINOR;
  info->num_params = vasquil::kSettingCount;
  info->explanation =
      "Spatial noise cleaning: blends each pixel with its neighbours at a few distances where "
      "their colour ratios allow it, and keeps it elsewhere (version " VASQUIL_VERSION ")";
}

VASQUIL_FREI0R_EXPORT void f0r_get_param_info(f0r_param_info_t* info, int param_index) {
  if (info == nullptr) return;
  info->type = F0R_PARAM_DOUBLE;
  if (param_index >= 0 && param_index < vasquil::kSettingCount) {
    info->name = vasquil::kSettings[param_index].frei0rName;
    info->explanation = vasquil::kSettings[param_index].frei0rText;
  } else {
    info->name = "";
    info->explanation = "";
  }
}

VASQUIL_FREI0R_EXPORT f0r_instance_t f0r_construct(unsigned int width, unsigned int height) {
  return new (std::nothrow) PluginInstance(width, height);
}

VASQUIL_FREI0R_EXPORT void f0r_destruct(f0r_instance_t instance) {
  delete InstanceOf(instance);
}

VASQUIL_FREI0R_EXPORT void f0r_set_param_value(f0r_instance_t instance, f0r_param_t param,
                                               int param_index) {
  if (instance == nullptr || param == nullptr) return;
  InstanceOf(instance)->SetParameter(param_index, *static_cast<const f0r_param_double*>(param));
}

VASQUIL_FREI0R_EXPORT void f0r_get_param_value(f0r_instance_t instance, f0r_param_t param,
                                               int param_index) {
  if (instance == nullptr || param == nullptr) return;
  *static_cast<f0r_param_double*>(param) = InstanceOf(instance)->Parameter(param_index);
}

VASQUIL_FREI0R_EXPORT void f0r_update(f0r_instance_t instance, double /*time*/,
                                      const uint32_t* inframe, uint32_t* outframe) {
  if (instance == nullptr) return;
  InstanceOf(instance)->Update(inframe, outframe);
}

VASQUIL_FREI0R_EXPORT void f0r_update2(f0r_instance_t instance, double time,
                                       const uint32_t* inframe1, const uint32_t* /*inframe2*/,
                                       const uint32_t* /*inframe3*/, uint32_t* outframe) {
  f0r_update(instance, time, inframe1, outframe);
}

}  // extern "C"
