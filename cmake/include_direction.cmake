# vasquil_require_include_direction(ROOT STAGE ALLOWED...): every file below
# ROOT/STAGE includes the tool's and the frame layer's headers only from the
# stages it may depend on, so the stages' dependencies point one way:
#   app -> run -> input, output -> frames -> common (frames: nothing of the tool)
# An include "STAGE/name.h" of a stage outside ALLOWED stops the configure,
# naming the file and the include. Headers of the module and of the host
# library are not stages and are left alone.
set(VASQUIL_STAGES app run input output common frames)

function(vasquil_require_include_direction root stage)
  set(allowed ${stage} ${ARGN})
  file(GLOB_RECURSE files CONFIGURE_DEPENDS ${root}/${stage}/*.h ${root}/${stage}/*.cpp)
  set(wrong)
  foreach(file ${files})
    file(STRINGS ${file} includes REGEX "^#include \"[a-z_]+/")
    foreach(line ${includes})
      string(REGEX REPLACE "^#include \"([a-z_]+)/.*" "\\1" included ${line})
      if(included IN_LIST VASQUIL_STAGES AND NOT included IN_LIST allowed)
        cmake_path(RELATIVE_PATH file BASE_DIRECTORY ${PROJECT_SOURCE_DIR})
        list(APPEND wrong "${file}: ${line}")
      endif()
    endforeach()
  endforeach()
  if(wrong)
    list(JOIN wrong "\n  " text)
    message(FATAL_ERROR "Includes against the stages' direction (${stage} may include ${allowed}):\n  ${text}")
  endif()
endfunction()
