// The host's records and operation tables, as the module sees them.
//
// Every record is declared with its natural C++ types: addresses as pointers,
// integers as int32_t, host words that the module never reads as pointer-sized
// integers. On 32-bit Windows, the host's own ABI, that gives the host's exact
// record sizes, which the static_asserts at the bottom hold us to.
#pragma once

#include <cstddef>
#include <cstdint>

#include "settings/filter_settings.h"

#if defined(_WIN32) && defined(__i386__)
#define VASQUIL_CDECL __attribute__((cdecl))
#else
#define VASQUIL_CDECL
#endif

using HostWord = uintptr_t;

struct FilterDescriptor;
struct HostActivation;

// The host's bitmap object. The host builds it from a C++ class whose virtual
// table it lends us through fillClassTables; we only call two of its slots,
// with the platform's member-function convention (thiscall on 32-bit Windows),
// and never construct one through C++: the module allocates the bytes and
// writes the class table itself. The other slots are placeholders that keep
// the two operations at their slot numbers.
class HostBitmap {
 public:
  virtual void hostOperation0() = 0;
  virtual int initOverMemory(void* pixelMemory, int32_t width, int32_t height, int32_t depth) = 0;
  virtual void hostOperation2() = 0;
  virtual void hostOperation3() = 0;
  virtual void hostOperation4() = 0;
  // Copies a rectangle of `source` to (destX, destY) of this bitmap; -1 as
  // width and height means the whole source.
  virtual int blit(int32_t destX, int32_t destY, HostBitmap* source, int32_t sourceX,
                   int32_t sourceY, int32_t width, int32_t height) = 0;

  // Hidden class-table word first (the virtual table pointer), then:
  void* pixels;
  HostWord hostWord2;
  int32_t depth;
  int32_t width;
  int32_t height;
  HostWord hostWords6to9[4];

 protected:
  HostBitmap() = default;
  ~HostBitmap() = default;
};

struct HostClassTables {
  const void* bitmapClassTable;
};

// The host's operation table: plain C function pointers.
struct HostServices {
  void*(VASQUIL_CDECL* registerFilter)(void* moduleHandle, const FilterDescriptor* descriptor,
                                       int32_t descriptorSize);
  void(VASQUIL_CDECL* unregisterFilter)(void* filterHandle);
  HostWord hostOperation2;
  HostWord hostOperation3;
  void(VASQUIL_CDECL* fillClassTables)(HostClassTables* tables);
};

// The host's record of the module: its third word is the module's instance
// handle, the module that holds the dialog template.
struct HostModuleRecord {
  HostWord hostWords0to1[2];
  void* instanceHandle;
};

// The host's record of the filter: its third word points to the module record.
struct HostFilterRecord {
  HostWord hostWords0to1[2];
  HostModuleRecord* module;
};

struct HostActivation {
  HostFilterRecord* hostFilter;
  FilterSettings* settings;
  HostBitmap* destination;
  HostBitmap* source;
};

// One script argument; an integer argument's value is `intValue`.
struct ScriptValue {
  int32_t type;
  HostWord hostWord;
  union {
    int32_t intValue;
    int64_t wholeValue;
    double realValue;
  };
};

using FilterInitProc = int(VASQUIL_CDECL*)(HostActivation* activation,
                                           const HostServices* services);
using FilterRunProc = int(VASQUIL_CDECL*)(const HostActivation* activation);
using FilterConfigureProc = int(VASQUIL_CDECL*)(HostActivation* activation,
                                                const HostServices* services, void* ownerWindow);
using FilterDescribeProc = void(VASQUIL_CDECL*)(HostActivation* activation,
                                                const HostServices* services, char* buffer);
using FilterScriptStringProc = bool(VASQUIL_CDECL*)(HostActivation* activation,
                                                    const HostServices* services, char* buffer,
                                                    int32_t bufferLength);
using ScriptMethodProc = void(VASQUIL_CDECL*)(void* scriptContext, HostActivation* activation,
                                              const ScriptValue* arguments, int32_t argumentCount);

struct ScriptMethodEntry {
  ScriptMethodProc procedure;
  const char* name;
  const char* argumentList;
};

struct ScriptObjectRecord {
  HostWord hostWord0;
  const ScriptMethodEntry* methods;
  HostWord hostWord2;
  HostWord hostWord3;
};

struct FilterDescriptor {
  HostWord hostWords0to2[3];
  const char* name;
  const char* description;
  const char* author;
  HostWord hostWord6;
  int32_t instanceDataSize;
  FilterInitProc init;
  HostWord hostWord9;
  FilterRunProc run;
  HostWord hostWord11;
  FilterConfigureProc configure;
  FilterDescribeProc describe;
  HostWord hostWords14to15[2];
  const ScriptObjectRecord* scriptObject;
  FilterScriptStringProc scriptString;
};

using ModuleInitProc = int(VASQUIL_CDECL*)(void* moduleHandle, const HostServices* services,
                                           int32_t* interfaceVersion, int32_t* compatibleVersion);
using ModuleDeinitProc = void(VASQUIL_CDECL*)(void* moduleHandle, const HostServices* services);

// The byte size handed to registerFilter: the host's record size.
inline constexpr int32_t kFilterDescriptorSize = static_cast<int32_t>(sizeof(FilterDescriptor));

#if defined(__i386__) || defined(_M_IX86)
static_assert(sizeof(FilterDescriptor) == 72);
static_assert(sizeof(HostBitmap) == 40);
static_assert(sizeof(ScriptValue) == 16);
#elif defined(__x86_64__) || defined(_M_X64)
static_assert(sizeof(FilterDescriptor) == 144);
static_assert(sizeof(HostBitmap) == 72);
static_assert(sizeof(ScriptValue) == 24);
#endif
static_assert(offsetof(HostActivation, source) == 3 * sizeof(void*));
static_assert(offsetof(FilterDescriptor, scriptString) == 17 * sizeof(void*));
static_assert(offsetof(HostServices, fillClassTables) == 4 * sizeof(void*));
