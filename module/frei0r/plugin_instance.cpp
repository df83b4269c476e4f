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
  return source_ != nullptr;
}

bool PluginInstance::ReserveWorkingMemory() {
  if (source_ != nullptr) return true;
  const size_t pixels = static_cast<size_t>(uint64_t{width_} * height_);
  std::unique_ptr<Pixel[]> source(new (std::nothrow) Pixel[pixels]);
  std::unique_ptr<Pixel[]> row(new (std::nothrow) Pixel[width_]);
  // A failed reservation is tried again on the next frame.
  if (source == nullptr || row == nullptr) return false;
  source_ = std::move(source);
  row_ = std::move(row);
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

// The source copy is the module's own, so `in` is read once, before `out`
// is written: the host may pass the same buffer for both. The host's `out`
// is the engine's working frame, so the frame goes through memory as few
// times as the row order allows. A spacing of 1 or less runs no level: the
// frame comes out as it went in.
void PluginInstance::CleanReserved(const uint32_t* in, uint32_t* out) {
  const int32_t spacing = settings_[vasquil::kSpacingSetting];
  if (spacing <= 1) {
    if (in != out) std::memmove(out, in, size_t{width_} * height_ * sizeof(uint32_t));
    return;
  }
  const bool opaque = IntoModuleOrder(in, width_, height_, source_.get(), out);
  {
    const vasquil::ScopedFloatingPointState pinnedState;
    const vasquil::FrameBuffers frame{source_.get(), out, width_, height_};
    vasquil::CleanFrame(
        frame, vasquil::ThresholdFromThousandths(settings_[vasquil::kThresholdSetting]), spacing);
  }
  FromModuleOrder(out, source_.get(), opaque, width_, height_, row_.get());
}

}  // namespace vasquil_frei0r
