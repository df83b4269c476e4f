#include "wide_vectors.h"

#if VASQUIL_WIDE_VECTORS

namespace vasquil::fast::wide {

bool Available() {
  // The processor's answer, which also covers the system saving the wide
  // registers, does not change while the process runs.
  static const bool available = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  return available;
}

}  // namespace vasquil::fast::wide

#endif
