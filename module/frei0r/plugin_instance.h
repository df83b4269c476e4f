// One frei0r instance: its settings, its frame size and the working memory
// it keeps between frames. Every entry takes the instance's lock, because
// some hosts (MLT with threads=0) update one instance from several threads
// at once.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>

#include "engine/pixel.h"
#include "settings/setting_declarations.h"

namespace vasquil_frei0r {

class PluginInstance {
 public:
  PluginInstance(uint32_t width, uint32_t height);

  void SetParameter(int index, double value);
  double Parameter(int index) const;

  // Cleans one frame, top row first as frei0r lays it out; in and out may be
  // the same buffer. A frame too large for the engine, or one whose working
  // memory cannot be reserved, comes out unchanged.
  void Update(const uint32_t* in, uint32_t* out);

  // For the tests: whether the working memory is held.
  bool HoldsWorkingMemory() const;

 private:
  bool ReserveWorkingMemory();
  void CleanReserved(const uint32_t* in, uint32_t* out);

  const uint32_t width_;
  const uint32_t height_;

  mutable std::mutex lock_;
  // By the settings table's order, in its units: thousandths, spacing.
  std::array<int32_t, vasquil::kSettingCount> settings_;
  // The working frame where the host cleans a buffer in place. Reserved on
  // the first update, not on construction: hosts construct throw-away
  // instances while they scan their plugins.
  std::unique_ptr<Pixel[]> working_;
};

}  // namespace vasquil_frei0r
