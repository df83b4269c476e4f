# Cross-compiling for Windows with mingw-w64, included by the toolchain file
# of each processor after it sets VASQUIL_MINGW_PROCESSOR (i686 or x86_64).
# Test programs run under Wine, so ctest works as it does natively.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ${VASQUIL_MINGW_PROCESSOR})
set(VASQUIL_MINGW_TRIPLE ${VASQUIL_MINGW_PROCESSOR}-w64-mingw32)
set(CMAKE_C_COMPILER ${VASQUIL_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VASQUIL_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${VASQUIL_MINGW_TRIPLE}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${VASQUIL_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run.sh)
# GCC for Windows keeps 256-bit values spilled to the stack at slots it
# assumes 32-byte aligned, which neither Windows ABI guarantees; the
# assembler then writes every aligned vector move as an unaligned one, so
# the AVX2 kernels cannot fault on a stack aligned to 16 bytes only.
set(CMAKE_C_FLAGS_INIT "-Wa,-muse-unaligned-vector-move")
set(CMAKE_CXX_FLAGS_INIT "-Wa,-muse-unaligned-vector-move")
