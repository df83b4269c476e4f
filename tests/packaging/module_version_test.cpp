// A .vdf file loaded through our host, as the video host loads it, and its
// version block read back the way Windows reads it for the file's properties.
//
// With no argument it checks the module of this build; given a path, it
// checks that file instead (the packaging step runs it on the unpacked zip).
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "loaded_module.h"
#include "vasquil_version.h"

namespace {

std::string modulePath = VASQUIL_MODULE_FILE;

// The whole version block of the file, as GetFileVersionInfo copies it.
std::vector<char> VersionBlock() {
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeA(modulePath.c_str(), &ignored);
  std::vector<char> block(size);
  if (size == 0 || !GetFileVersionInfoA(modulePath.c_str(), 0, size, block.data())) {
    block.clear();
  }
  return block;
}

std::string StringValue(std::vector<char>& block, const char* name) {
  const std::string key = std::string("\\StringFileInfo\\040904B0\\") + name;
  char* text = nullptr;
  UINT length = 0;
  if (!VerQueryValueA(block.data(), key.c_str(), reinterpret_cast<void**>(&text), &length) ||
      text == nullptr) {
    return "(missing)";
  }
  return std::string(text, strnlen(text, length));
}

TEST(ModuleVersion, LoadsThroughOurHostAndRegistersTheFilter) {
  std::string error;
  auto module = vhost::LoadedModule::Load(modulePath, &error);
  ASSERT_NE(module, nullptr) << modulePath << ": " << error;
  ASSERT_NE(module->filter(), nullptr);
  EXPECT_STREQ(module->filter()->name, "Vasquil");
  // The loaded image itself carries the block, not only the file on disk.
  EXPECT_NE(FindResourceExA(static_cast<HMODULE>(module->instanceHandle()), RT_VERSION,
                            MAKEINTRESOURCEA(VS_VERSION_INFO),
                            MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US)),
            nullptr);
}

TEST(ModuleVersion, FixedPartGivesTheBuildsVersion) {
  std::vector<char> block = VersionBlock();
  ASSERT_FALSE(block.empty()) << modulePath << " has no version block";
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueA(block.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
  ASSERT_GE(length, sizeof(VS_FIXEDFILEINFO));
  EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
  const DWORD high = MAKELONG(VASQUIL_VERSION_MINOR, VASQUIL_VERSION_MAJOR);
  const DWORD low = MAKELONG(0, VASQUIL_VERSION_PATCH);
  EXPECT_EQ(fixed->dwFileVersionMS, high);
  EXPECT_EQ(fixed->dwFileVersionLS, low);
  EXPECT_EQ(fixed->dwProductVersionMS, high);
  EXPECT_EQ(fixed->dwProductVersionLS, low);
  EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_DLL));
  EXPECT_EQ(fixed->dwFileFlags & fixed->dwFileFlagsMask, 0u) << "no debug or pre-release flags";
}

TEST(ModuleVersion, TextsNameTheFilterItsVersionAndLicence) {
  std::vector<char> block = VersionBlock();
  ASSERT_FALSE(block.empty()) << modulePath << " has no version block";
  EXPECT_EQ(StringValue(block, "FileVersion"), VASQUIL_VERSION);
  EXPECT_EQ(StringValue(block, "ProductVersion"), VASQUIL_VERSION);
  EXPECT_EQ(StringValue(block, "ProductName"), "Vasquil");
  EXPECT_EQ(StringValue(block, "OriginalFilename"), "vasquil.vdf");
  EXPECT_NE(StringValue(block, "LegalCopyright").find("version 2 or later"), std::string::npos);

  struct Translation {
    WORD language, codePage;
  }* translation = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueA(block.data(), "\\VarFileInfo\\Translation",
                             reinterpret_cast<void**>(&translation), &length));
  ASSERT_EQ(length, sizeof *translation);
  EXPECT_EQ(translation->language, 0x0409);
  EXPECT_EQ(translation->codePage, 1200);
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (argc > 1) modulePath = argv[1];
  std::printf("module: %s, version expected: %s\n", modulePath.c_str(), VASQUIL_VERSION);
  return RUN_ALL_TESTS();
}
