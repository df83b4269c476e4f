// Opening a shared library and finding its symbols, on either platform.
#pragma once

#include <string>

namespace vhost {

void* OpenLibrary(const std::string& path, std::string* error);
void* FindSymbol(void* library, const char* name);
void CloseLibrary(void* library);

}  // namespace vhost
