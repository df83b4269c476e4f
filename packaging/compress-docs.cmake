# Run by CPack on its staging folder before it packs it: compresses the manual
# pages and the changelog as Debian's policy asks (gzip -9n: best compression,
# no name or time stamp, so the same files give the same package).
file(GLOB_RECURSE vasquil_uncompressed
     ${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/share/man/man1/*.1
     ${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/share/doc/vasquil/changelog)
foreach(file IN LISTS vasquil_uncompressed)
  execute_process(COMMAND gzip -9nf ${file} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "cannot compress ${file}")
  endif()
endforeach()
