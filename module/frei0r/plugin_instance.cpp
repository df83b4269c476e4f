#include "plugin_instance.h"

#include <cstring>
#include <new>

#include "engine/engine.h"
#include "engine/frame_limit.h"
#include "frame_order.h"
#include "parameter_mapping.h"
#include "platform/floating_point_state.h"
#include "settings/setting_declarations.h"
#include "settings/threshold_conversion.h"

namespace vasquil_frei0r {
namespace {

// Larger frames pass through unchanged (engine/frame_limit.h).
using vasquil::kFramePixelLimit;

}  // namespace

PluginInstance::PluginInstance(uint32_t width, uint32_t height) : width_(width), height_(height) {
  for (int index = 0; index < vasquil::kSettingCount; ++index) {
    settings_[index] = vasquil::kSettings[index].defaultValue;
  }
}

void PluginInstance::SetParameter(int index, double value) {
  if (index < 0 || index >= vasquil::kSettingCount) return;
  std::lock_guard<std::mutex> guard(lock_);
  // The rounding to a whole thousandth must not follow the host's rounding
  // mode, nor trap on a value the host passes.
  const vasquil::ScopedFloatingPointState pinnedState;
  settings_[index] = SettingFromParameter(vasquil::kSettings[index], value, settings_[index]);
}

double PluginInstance::Parameter(int index) const {
  if (index < 0 || index >= vasquil::kSettingCount) return 0.0;
  std::lock_guard<std::mutex> guard(lock_);
  // The division raises the inexact flag, which is the host's to keep.
  const vasquil::ScopedFloatingPointState pinnedState;
  return ParameterFromSetting(vasquil::kSettings[index], settings_[index]);
}

bool PluginInstance::HoldsWorkingMemory() const {
  std::lock_guard<std::mutex> guard(lock_);
  return working_ != nullptr;
}

bool PluginInstance::ReserveWorkingMemory() {
  if (working_ != nullptr) return true;
  const size_t pixels = static_cast<size_t>(uint64_t{width_} * height_);
  std::unique_ptr<Pixel[]> working(new (std::nothrow) Pixel[pixels]);
  // A failed reservation is tried again on the next frame.
  if (working == nullptr) return false;
  working_ = std::move(working);
  return true;
}

void PluginInstance::Update(const uint32_t* in, uint32_t* out) {
  std::lock_guard<std::mutex> guard(lock_);
  const uint64_t pixels = uint64_t{width_} * height_;
  if (pixels == 0 || in == nullptr || out == nullptr) return;
  if (pixels >= kFramePixelLimit || !ReserveWorkingMemory()) {
    if (in != out) std::memmove(out, in, static_cast<size_t>(pixels) * sizeof(uint32_t));
    return;
  }
  CleanReserved(in, out);
}

// The engine reads `in` and writes `out` in place of the module's source and
// working frames, through their last rows (frame_order.h), and the alpha
// goes back into each run of rows the engine has finished while it is still
// in the cache: the frame goes through memory once. Where the host passes
// the same buffer for both, the engine cleans into the instance's own
// working frame, and the finished rows go back into the host's buffer.
// A spacing of 1 or less runs no level: the frame comes out as it went in.
void PluginInstance::CleanReserved(const uint32_t* in, uint32_t* out) {
  const int32_t spacing = settings_[vasquil::kSpacingSetting];
  if (spacing <= 1) {
    if (in != out) std::memmove(out, in, size_t{width_} * height_ * sizeof(uint32_t));
    return;
  }
  const bool inPlace = in == out;
  vasquil::FrameBuffers frame = InModuleOrder(in, inPlace ? working_.get() : out, width_, height_);
  // The engine writes every position of the working frame but (0, 0).
  frame.working[0] = frame.source[0];
  const vasquil::ScopedFloatingPointState pinnedState;
  vasquil::CleanFrame(frame,
                      vasquil::ThresholdFromThousandths(settings_[vasquil::kThresholdSetting]),
                      spacing, {inPlace ? IntoSourceFrame : RestoreAlpha, &frame});
}

}  // namespace vasquil_frei0r
