// Dialog template 101 read back from the built DLL, word by word, as the
// window system reads it.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "settings/setting_declarations.h"
#include "support/module_under_test.h"

namespace {

constexpr WORD kTemplateId = 101;
constexpr LANGID kEnglishUnitedStates = 1033;
constexpr DWORD kTemplateSize = 892;

HMODULE Module() {
  return static_cast<HMODULE>(vasquil_test::ModuleUnderTest().instanceHandle());
}

// Reads the template's words in order, keeping count of where it is.
class TemplateReader {
 public:
  TemplateReader(const unsigned char* bytes, size_t size) : bytes_(bytes), size_(size) {}

  // Reading past the end returns 0, leaves the position where it is and sets a flag that stays
  // set. Callers can therefore read on without checking each word and test overrun() once at the
  // end.
  WORD Word() {
    WORD value = 0;
    if (at_ + sizeof value > size_) {
      overrun_ = true;
      return 0;
    }
    std::memcpy(&value, bytes_ + at_, sizeof value);
    at_ += sizeof value;
    return value;
  }
  DWORD Dword() {
    // The low word comes first in the template. It is read in a statement of its own because the
    // operands of | have no fixed order of evaluation.
    const DWORD low = Word();
    return low | (static_cast<DWORD>(Word()) << 16);
  }
  short Short() { return static_cast<short>(Word()); }
  // A zero-terminated text of 16-bit characters, given back as bytes when
  // every character is ASCII.
  std::string Text() {
    std::string text;
    // The terminating zero is consumed as well, so the next read starts at the following field. An
    // overrun ends the loop too.
    for (WORD c = Word(); c != 0 && !overrun_; c = Word()) {
      // A character outside ASCII becomes '?', so it cannot be mistaken for the ASCII text a test
      // expects.
      text.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    }
    return text;
  }
  // Rounds up to a multiple of four, counted from the template's start: the header ends at byte
  // 90, so the first item starts at 92, while a position of 272 stays as it is.
  void AlignToDword() { at_ = (at_ + 3) & ~size_t{3}; }
  size_t at() const { return at_; }
  bool overrun() const { return overrun_; }

 private:
  const unsigned char* bytes_;
  size_t size_;
  size_t at_ = 0;
  bool overrun_ = false;
};

// One expected item. The extended style, the 0xFFFF class marker and the empty creation data are
// the same for all items, so the test checks them without a column here.
struct ItemTemplate {
  DWORD style;
  short x, y, cx, cy;
  WORD id;
  WORD classAtom;
  const char* text;
};

constexpr WORD kButton = 0x0080, kEdit = 0x0081, kStatic = 0x0082;

// The rows stand in template order, which is also the tab order's basis. Keep it: the reader walks
// the rows in step with the bytes, and the label test picks rows 3 and 6 by index.
const ItemTemplate kItems[] = {
    {0x50010001, 101, 57, 50, 14, 1, kButton, "OK"},
    {0x50010000, 101, 73, 50, 14, 2, kButton, "Cancel"},
    {0x50810080, 7, 7, 70, 13, 1002, kEdit, ""},
    {0x50020000, 7, 24, 98, 11, 65535, kStatic, "Threshold control (1 - 999)"},
    {0x50020000, 7, 34, 98, 19, 65535, kStatic,
     "(higher thresholds blend more, but may blend sharp features)"},
    {0x50810080, 7, 58, 68, 12, 1005, kEdit, ""},
    {0x50020000, 7, 74, 86, 19, 65535, kStatic, "Initial radius (power of 2)  Must be at least 2."},
    {0x50020000, 7, 92, 137, 36, 65535, kStatic,
     "(larger radii may reduce noise better, but slows performance signifigantly) \nYour frame "
     "dimensions should ideally also be divisible by this number."},
};

// Types and names given by number arrive as small integers in the pointer argument, so the value
// is stored and never read as a string. One given by text would show up as an address and fail the
// comparison.
BOOL CALLBACK CollectType(HMODULE, LPSTR type, LONG_PTR found) {
  reinterpret_cast<std::vector<ULONG_PTR>*>(found)->push_back(reinterpret_cast<ULONG_PTR>(type));
  return TRUE;
}

BOOL CALLBACK CollectName(HMODULE, LPCSTR, LPSTR name, LONG_PTR found) {
  reinterpret_cast<std::vector<ULONG_PTR>*>(found)->push_back(reinterpret_cast<ULONG_PTR>(name));
  return TRUE;
}

BOOL CALLBACK CollectLanguage(HMODULE, LPCSTR, LPCSTR, WORD language, LONG_PTR found) {
  reinterpret_cast<std::vector<WORD>*>(found)->push_back(language);
  return TRUE;
}

// The version block is the one other resource; it has its own test.
TEST(DialogTemplate, IsTheModulesOnlyResourceBesideTheVersion) {
  std::vector<ULONG_PTR> types, names, versionNames;
  std::vector<WORD> languages;
  EnumResourceTypesA(Module(), CollectType, reinterpret_cast<LONG_PTR>(&types));
  EnumResourceNamesA(Module(), RT_DIALOG, CollectName, reinterpret_cast<LONG_PTR>(&names));
  EnumResourceNamesA(Module(), RT_VERSION, CollectName, reinterpret_cast<LONG_PTR>(&versionNames));
  EnumResourceLanguagesA(Module(), RT_DIALOG, MAKEINTRESOURCEA(kTemplateId), CollectLanguage,
                         reinterpret_cast<LONG_PTR>(&languages));
  // Sorted so that the comparison does not depend on the order of enumeration; RT_DIALOG is 5 and
  // RT_VERSION 16.
  std::sort(types.begin(), types.end());
  EXPECT_EQ(types, (std::vector<ULONG_PTR>{reinterpret_cast<ULONG_PTR>(RT_DIALOG),
                                           reinterpret_cast<ULONG_PTR>(RT_VERSION)}));
  EXPECT_EQ(names, std::vector<ULONG_PTR>{kTemplateId});
  EXPECT_EQ(versionNames, std::vector<ULONG_PTR>{VS_VERSION_INFO});
  EXPECT_EQ(languages, std::vector<WORD>{kEnglishUnitedStates});
}

TEST(DialogTemplate, HoldsExactlyTheDialogAndItsEightItems) {
  HRSRC found =
      FindResourceExA(Module(), RT_DIALOG, MAKEINTRESOURCEA(kTemplateId), kEnglishUnitedStates);
  ASSERT_NE(found, nullptr);
  const DWORD size = SizeofResource(Module(), found);
  EXPECT_EQ(size, kTemplateSize);
  HGLOBAL loaded = LoadResource(Module(), found);
  ASSERT_NE(loaded, nullptr);
  const auto* bytes = static_cast<const unsigned char*>(LockResource(loaded));
  ASSERT_NE(bytes, nullptr);

  // Each read moves the position, so the expectations below must stay in the order of the
  // template's fields. A field left out would shift all that follow.
  TemplateReader r(bytes, size);
  EXPECT_EQ(r.Dword(), 0x80C800C0u) << "style";
  EXPECT_EQ(r.Dword(), 0u) << "extended style";
  EXPECT_EQ(r.Word(), 8u) << "items";
  EXPECT_EQ(r.Short(), 0);
  EXPECT_EQ(r.Short(), 0);
  EXPECT_EQ(r.Short(), 158);
  EXPECT_EQ(r.Short(), 141);
  EXPECT_EQ(r.Word(), 0u) << "menu";
  EXPECT_EQ(r.Word(), 0u) << "class";
  EXPECT_EQ(r.Text(), "Vasquil - beta 0.6");
  EXPECT_EQ(r.Word(), 8u) << "point size";
  EXPECT_EQ(r.Text(), "MS Sans Serif");

  for (const ItemTemplate& item : kItems) {
    SCOPED_TRACE(item.id);
    // Items start on a four-byte boundary, but the padding belongs to no item: "OK" ends at byte
    // 122 and "Cancel" starts at 124. Aligning before each item, not after, leaves the last one's
    // end unrounded for the size check.
    r.AlignToDword();
    EXPECT_EQ(r.Dword(), item.style) << "style";
    EXPECT_EQ(r.Dword(), 0u) << "extended style";
    EXPECT_EQ(r.Short(), item.x);
    EXPECT_EQ(r.Short(), item.y);
    EXPECT_EQ(r.Short(), item.cx);
    EXPECT_EQ(r.Short(), item.cy);
    EXPECT_EQ(r.Word(), item.id);
    EXPECT_EQ(r.Word(), 0xFFFFu) << "class by atom";
    EXPECT_EQ(r.Word(), item.classAtom);
    EXPECT_EQ(r.Text(), item.text);
    EXPECT_EQ(r.Word(), 0u) << "creation data";
  }
  EXPECT_FALSE(r.overrun());
  // The last item starts at 572 and takes 24 bytes of fixed fields and 296 of text with its
  // terminator, which makes 892.
  EXPECT_EQ(r.at(), size_t{kTemplateSize}) << "nothing after the last item";
}

// The settings table's dialog labels are the template's own words.
TEST(DialogTemplate, LabelsAreTheSettingsTables) {
  EXPECT_STREQ(kItems[3].text, vasquil::kThreshold.dialogLabel);
  EXPECT_STREQ(kItems[6].text, vasquil::kSpacing.dialogLabel);
}

}  // namespace
