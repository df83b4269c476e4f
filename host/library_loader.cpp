/*
 * Wraps the platform's dynamic loader behind opaque handles, with one set of functions for Windows
 * and one for dlopen systems. A handle from OpenLibrary serves FindSymbol until CloseLibrary;
 * OpenLibrary writes the error text only on failure, and FindSymbol reports a missing name just by
 * null.
 */
#include "library_loader.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace vhost {

#if defined(_WIN32)

void* OpenLibrary(const std::string& path, std::string* error) {
  HMODULE library = LoadLibraryA(path.c_str());
  if (library == nullptr) {
    *error = path + ": cannot load module (error " + std::to_string(GetLastError()) + ")";
  }
  return reinterpret_cast<void*>(library);
}

void* FindSymbol(void* library, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

void CloseLibrary(void* library) {
  FreeLibrary(static_cast<HMODULE>(library));
}

#else

void* OpenLibrary(const std::string& path, std::string* error) {
  // A bare name would be searched on the library path; a module file given
  // by the user is always a file.
  const std::string file = path.find('/') == std::string::npos ? "./" + path : path;
  // RTLD_NOW makes unresolved functions fail here rather than at their first call, and RTLD_LOCAL
  // keeps the module's symbols from resolving references in libraries loaded later.
  void* library = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    // dlerror clears its message when read, so it is called once and kept.
    const char* reason = dlerror();
    *error = path + ": cannot load module (" + (reason != nullptr ? reason : "unknown") + ")";
  }
  return library;
}

void* FindSymbol(void* library, const char* name) {
  return dlsym(library, name);
}

void CloseLibrary(void* library) {
  dlclose(library);
}

#endif

}  // namespace vhost
