# Run by CPack on its staging folder before it packs it: the package's
# dependencies, from the libraries its programs and plugins link, as
# dpkg-shlibdeps finds them. CPack's own call of it
# (CPACK_DEBIAN_PACKAGE_SHLIBDEPS) would also put an ldconfig call into
# postinst and postrm for every library in a folder below /usr/lib, although
# ld.so's cache holds neither the module's folder nor frei0r's; and a package
# with a postrm stays half installed (state rc) after `apt-get remove`.
# The OBS plugin (lib/x86_64-linux-gnu/obs-plugins/) is left out: OBS Studio
# brings the library it links, and no one else needs it.
file(GLOB vasquil_binaries
     ${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/bin/*
     ${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/lib/*/*.so)
# dpkg-shlibdeps runs in a source package's folder: it needs debian/control.
# That the files are not in that package's debian/ folder is all it warns
# about here; any other word of it is shown.
set(work ${CPACK_TOPLEVEL_DIRECTORY}/shlibdeps)
file(WRITE ${work}/debian/control "")
execute_process(
  COMMAND dpkg-shlibdeps -O ${vasquil_binaries}
  WORKING_DIRECTORY ${work}
  OUTPUT_VARIABLE substitution OUTPUT_STRIP_TRAILING_WHITESPACE
  ERROR_VARIABLE warnings
  RESULT_VARIABLE failed)
string(REGEX REPLACE "[^\n]*should already be installed in their package's directory\n" ""
       warnings "${warnings}")
if(NOT warnings STREQUAL "")
  message(WARNING "${warnings}")
endif()
string(REGEX REPLACE "^shlibs:Depends=" "" depends "${substitution}")
if(failed OR depends STREQUAL substitution OR depends STREQUAL "")
  message(FATAL_ERROR "dpkg-shlibdeps found no dependencies of ${vasquil_binaries}")
endif()
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${depends}")
