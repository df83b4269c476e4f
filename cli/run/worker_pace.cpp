#include "run/worker_pace.h"

#include <algorithm>
#include <cmath>

namespace vasquil_cli {

void WorkerPace::Add(Average& average, double seconds) {
  // The mean of the first frames, then a moving average that follows a
  // change of pace within a few dozen frames (a scene that blends more, an
  // encoder that slows down).
  ++average.samples;
  const double weight = 1.0 / std::min(average.samples, 16);
  average.seconds += (seconds - average.seconds) * weight;
}

unsigned WorkerPace::Needed(unsigned most) const {
  if (most <= 1) return 1;
  if (read_.samples == 0 || clean_.samples == 0 || write_.samples == 0) return std::min(most, 2u);
  const double pace = std::max(read_.seconds, write_.seconds);
  if (pace <= 0) return most;
  const double workers = std::ceil(clean_.seconds / pace) + 1;
  return static_cast<unsigned>(std::clamp(workers, 1.0, double(most)));
}

}  // namespace vasquil_cli
