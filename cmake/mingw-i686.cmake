# Windows x86 (the host's own ABI) with mingw-w64.
set(VASQUIL_MINGW_PROCESSOR i686)
include(${CMAKE_CURRENT_LIST_DIR}/mingw.cmake)
