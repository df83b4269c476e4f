// The per-frame procedure: moves the frame between the host's bitmaps and a
// working frame of our own, and has the engine clean it in between.
#include <cstdint>
#include <cstdlib>

#include "engine/engine.h"
#include "filter_procedures.h"
#include "module_state.h"
#include "platform/floating_point_state.h"

namespace {

constexpr int32_t kWholeBitmap = -1;

void CopyWhole(HostBitmap* destination, HostBitmap* source) {
  destination->blit(0, 0, source, 0, 0, kWholeBitmap, kWholeBitmap);
}

// What of the source the working frame needs before the engine runs. With a
// spacing of 2 or more the last level's edge pass writes every position but
// (0, 0) from the source alone, so only that pixel is copied; with a spacing
// of 1 or less no level runs and the whole frame goes through.
void CopyIntoWorking(HostBitmap* working, HostBitmap* source, int32_t spacing) {
  if (spacing <= 1) {
    CopyWhole(working, source);
  } else {
    working->blit(0, 0, source, 0, 0, 1, 1);
  }
}

// The engine reads the frames as gapless 32-bit arrays of the source's size,
// so it runs only when both bitmaps are exactly that.
bool CanClean(const HostBitmap& source, const HostBitmap& destination) {
  return source.pixels != nullptr && source.width > 0 && source.height > 0 && source.depth == 32 &&
         destination.width == source.width && destination.height == source.height &&
         destination.depth == source.depth && vasquil::hostClassTables.bitmapClassTable != nullptr;
}

// The working memory's byte size, or 0 where it cannot be addressed here.
size_t WorkingBytes(const HostBitmap& source) {
  const uint64_t pixels = uint64_t(uint32_t(source.width)) * uint32_t(source.height);
  if (pixels > SIZE_MAX / sizeof(Pixel)) return 0;
  return static_cast<size_t>(pixels * sizeof(Pixel));
}

}  // namespace

extern "C" int VASQUIL_CDECL FilterRun(const HostActivation* activation) {
  vasquil::ScopedFloatingPointState pinnedState;
  const FilterSettings settings = *activation->settings;
  HostBitmap* source = activation->source;
  HostBitmap* destination = activation->destination;

  if (!CanClean(*source, *destination)) {
    CopyWhole(destination, source);
    return 0;
  }
  const size_t bytes = WorkingBytes(*source);
  void* memory = bytes != 0 ? std::malloc(bytes) : nullptr;
  void* object = std::malloc(sizeof(HostBitmap));
  if (memory == nullptr || object == nullptr) {
    std::free(memory);
    std::free(object);
    CopyWhole(destination, source);
    return 0;
  }

  // The host's class table goes in by hand: the object is the host's class,
  // which only the host can construct.
  *static_cast<const void**>(object) = vasquil::hostClassTables.bitmapClassTable;
  auto* working = static_cast<HostBitmap*>(object);
  working->initOverMemory(memory, destination->width, destination->height, destination->depth);
  CopyIntoWorking(working, source, settings.spacing);

  const vasquil::FrameBuffers frame{
      static_cast<const Pixel*>(source->pixels), static_cast<Pixel*>(working->pixels),
      static_cast<uint32_t>(source->width), static_cast<uint32_t>(source->height)};
  vasquil::CleanFrame(frame, settings.threshold, settings.spacing);

  CopyWhole(destination, working);
  std::free(memory);
  std::free(object);
  return 0;
}
