# Debian's hardening, as dpkg-buildflags gives it with hardening=+all, for the
# binaries the .deb ships (the native preset turns it on): fortified C library
# calls, a stack protector, and relocations read-only after loading with every
# symbol bound at load time. Not with the sanitizers, which replace those
# calls and that stack handling with their own.
add_library(vasquil_hardening INTERFACE)
if(VASQUIL_HARDENING)
  if(VASQUIL_SANITIZE OR WIN32)
    message(FATAL_ERROR "VASQUIL_HARDENING is for the Linux build without sanitizers")
  endif()
  target_compile_definitions(vasquil_hardening INTERFACE _FORTIFY_SOURCE=2)
  target_compile_options(vasquil_hardening INTERFACE -fstack-protector-strong -Wformat
                         -Werror=format-security)
  target_link_options(vasquil_hardening INTERFACE -Wl,-z,relro -Wl,-z,now)
endif()
