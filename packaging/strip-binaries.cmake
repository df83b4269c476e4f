# Run by CPack on its staging folder before it packs it: strips the programs
# and the plugins as Debian's dh_strip does, symbols and the compiler's
# .comment and .note sections; the plugins keep the symbols their hosts look
# up (--strip-unneeded keeps the dynamic symbol table).
function(vasquil_strip pattern)
  file(GLOB files ${CPACK_TEMPORARY_INSTALL_DIRECTORY}/${pattern})
  foreach(file ${files})
    execute_process(
      COMMAND ${CPACK_VASQUIL_STRIP} --remove-section=.comment --remove-section=.note ${ARGN} ${file}
      RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "cannot strip ${file}")
    endif()
  endforeach()
endfunction()
vasquil_strip(*/bin/*)
vasquil_strip(*/lib/*/*.so --strip-unneeded)
vasquil_strip(*/lib/*/obs-plugins/*.so --strip-unneeded)
