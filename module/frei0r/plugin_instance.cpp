#include "plugin_instance.h"

#include <bit>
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

PluginInstance::PluginInstance(uint32_t width, uint32_t height)
    : width_(width),
      height_(height),
      thousandths_(vasquil::ThresholdSetting::kDefaultThousandths),
      spacingExponent_(std::countr_zero(static_cast<uint32_t>(vasquil::SpacingSetting::kDefault))) {
}

void PluginInstance::SetParameter(int index, double value) {
  std::lock_guard<std::mutex> guard(lock_);
  // The rounding to a whole thousandth must not follow the host's rounding
  // mode, nor trap on a value the host passes.
  const vasquil::ScopedFloatingPointState pinnedState;
  if (index == kThresholdParameter) {
    thousandths_ = ThousandthsFromParameter(value, thousandths_);
  } else if (index == kSpacingParameter) {
    spacingExponent_ = SpacingExponentFromParameter(value, spacingExponent_);
  }
}

double PluginInstance::Parameter(int index) const {
  std::lock_guard<std::mutex> guard(lock_);
  // The division raises the inexact flag, which is the host's to keep.
  const vasquil::ScopedFloatingPointState pinnedState;
  if (index == kThresholdParameter) return ParameterFromThousandths(thousandths_);
  if (index == kSpacingParameter) return ParameterFromSpacingExponent(spacingExponent_);
  return 0.0;
}

bool PluginInstance::HoldsWorkingMemory() const {
  std::lock_guard<std::mutex> guard(lock_);
  return source_ != nullptr;
}

bool PluginInstance::ReserveWorkingMemory() {
  if (source_ != nullptr) return true;
  const size_t pixels = static_cast<size_t>(uint64_t{width_} * height_);
  std::unique_ptr<Pixel[]> source(new (std::nothrow) Pixel[pixels]);
  std::unique_ptr<Pixel[]> working(new (std::nothrow) Pixel[pixels]);
  // A failed reservation is tried again on the next frame.
  if (source == nullptr || working == nullptr) return false;
  source_ = std::move(source);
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

// The source copy is the module's own, so `in` is read once, before `out`
// is written: the host may pass the same buffer for both.
void PluginInstance::CleanReserved(const uint32_t* in, uint32_t* out) {
  IntoModuleOrder(in, width_, height_, source_.get(), working_.get());
  {
    const vasquil::ScopedFloatingPointState pinnedState;
    const vasquil::FrameBuffers frame{source_.get(), working_.get(), width_, height_};
    vasquil::CleanFrame(frame, vasquil::ThresholdFromThousandths(thousandths_),
                        int32_t{1} << spacingExponent_);
  }
  FromModuleOrder(working_.get(), source_.get(), width_, height_, out);
}

}  // namespace vasquil_frei0r
