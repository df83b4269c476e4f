// The compiler's intrinsics, for the units built for AVX-512. GCC 12 takes
// the undefined register that some of the header's unmasked intrinsics
// start from for an uninitialised one: its warning is silenced for the
// header's own lines only (Clang neither warns nor knows it).
#pragma once

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
