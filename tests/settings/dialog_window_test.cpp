// The real dialog under Wine: opened through the module's configure
// procedure, typed into and pressed through the window system.
#include <gtest/gtest.h>
#include <windows.h>

#include <bit>
#include <cstdint>
#include <vector>

#include "dialog_driver.h"
#include "support/module_under_test.h"

namespace {

using vasquil_test::Click;
using vasquil_test::DialogRun;
using vasquil_test::FocusOf;
using vasquil_test::IsOpen;
using vasquil_test::ItemText;
using vasquil_test::TypeInto;

// These are the ids of the two edit fields in the dialog template.
constexpr int kThreshold = 1002;
constexpr int kSpacing = 1005;

// Thresholds are compared by their bits, so a difference in the last place counts as a failure.
uint32_t Bits(float value) {
  return std::bit_cast<uint32_t>(value);
}

// Each test gets a new instance, so settings do not carry over between tests, though the loaded
// module is shared. The function given to Run works on the driver thread and must bring about the
// dialog's end itself; a dialog that RunDialog had to close fails the test.
class DialogWindow : public ::testing::Test {
 protected:
  DialogRun Run(const std::function<void(HWND)>& user) {
    const DialogRun run = vasquil_test::RunDialog(instance_, user);
    EXPECT_TRUE(run.opened);
    EXPECT_TRUE(run.endedByUser);
    return run;
  }
  void ExpectSettings(uint32_t thresholdBits, int32_t spacing) {
    EXPECT_EQ(Bits(instance_.settings().threshold), thresholdBits);
    EXPECT_EQ(instance_.settings().spacing, spacing);
  }

  vhost::FilterInstance instance_{vasquil_test::ModuleUnderTest()};
};

TEST_F(DialogWindow, OpensWithTheSettingsFocusOnOkAndItsTabOrder) {
  const DialogRun run = Run([](HWND dialog) {
    EXPECT_EQ(ItemText(dialog, kThreshold), "500");
    EXPECT_EQ(ItemText(dialog, kSpacing), "4");
    EXPECT_EQ(FocusOf(dialog), GetDlgItem(dialog, IDOK));
    std::vector<int> order;
    HWND item = GetDlgItem(dialog, IDOK);
    // Three steps would reach the last field; the fourth shows that the order wraps round to OK.
    for (int i = 0; i < 4; ++i) {
      item = GetNextDlgTabItem(dialog, item, FALSE);
      order.push_back(GetDlgCtrlID(item));
    }
    EXPECT_EQ(order, (std::vector<int>{IDCANCEL, kThreshold, kSpacing, IDOK}));
    Click(dialog, IDCANCEL);
  });
  EXPECT_EQ(run.endCode, 1);
  ExpectSettings(0x3F000000, 4);
}

TEST_F(DialogWindow, ShowsStoredThresholdsAsStoredAndNegativeSpacingsUnsigned) {
  // The float for 33 lies just below 0.033, so cutting off its thousandths would show 32. The
  // spacing of -4 shows as 2^32 - 4.
  instance_.setSettings({std::bit_cast<float>(0x3D072B02u), -4});  // stored by 33
  Run([](HWND dialog) {
    EXPECT_EQ(ItemText(dialog, kThreshold), "33");
    EXPECT_EQ(ItemText(dialog, kSpacing), "4294967292");
    Click(dialog, IDCANCEL);
  });
}

TEST_F(DialogWindow, OkStoresWhatWasTyped) {
  const DialogRun run = Run([](HWND dialog) {
    TypeInto(dialog, kThreshold, "250");
    TypeInto(dialog, kSpacing, "16");
    Click(dialog, IDOK);
  });
  EXPECT_EQ(run.endCode, 0);
  // 250 thousandths are 0.25, whose bits are 0x3E800000.
  ExpectSettings(0x3E800000, 16);
}

TEST_F(DialogWindow, ARefusedThresholdThenCancelLeavesTheSettingsAsTheyWere) {
  instance_.setSettings({0.125f, 8});
  const DialogRun run = Run([this](HWND dialog) {
    // The spacing of 64 is acceptable, so the refusal comes from the threshold alone, and the
    // check below shows that the good value is not stored by itself either.
    TypeInto(dialog, kSpacing, "64");
    TypeInto(dialog, kThreshold, "1000");
    Click(dialog, IDOK);
    EXPECT_TRUE(IsOpen(dialog));
    EXPECT_EQ(FocusOf(dialog), GetDlgItem(dialog, IDOK));
    EXPECT_EQ(ItemText(dialog, kThreshold), "1000");
    EXPECT_EQ(ItemText(dialog, kSpacing), "64");
    ExpectSettings(0x3E000000, 8);
    Click(dialog, IDCANCEL);
  });
  EXPECT_EQ(run.endCode, 1);
  ExpectSettings(0x3E000000, 8);
}

TEST_F(DialogWindow, ARefusedSpacingKeepsTheDialogOpenUntilItIsMended) {
  const DialogRun run = Run([this](HWND dialog) {
    TypeInto(dialog, kSpacing, "3");
    TypeInto(dialog, kThreshold, "999");
    Click(dialog, IDOK);
    EXPECT_TRUE(IsOpen(dialog));
    ExpectSettings(0x3F000000, 4);
    TypeInto(dialog, kSpacing, "");
    Click(dialog, IDOK);
    EXPECT_TRUE(IsOpen(dialog));
    // This is 2^30, the largest power of two an int32 can hold. The 999 typed earlier is still in
    // its field and is stored with it.
    TypeInto(dialog, kSpacing, "1073741824");
    Click(dialog, IDOK);
  });
  EXPECT_EQ(run.endCode, 0);
  ExpectSettings(0x3F7FBE78, 1073741824);
}

TEST_F(DialogWindow, EnterIsOkWhileEscapeAndTheCloseBoxAreCancel) {
  struct Case {
    const char* name;
    void (*act)(HWND dialog);
    int endCode;
  };
  const Case cases[] = {
      {"Enter", [](HWND dialog) { vasquil_test::PressKey(dialog, VK_RETURN); }, 0},
      {"Escape", [](HWND dialog) { vasquil_test::PressKey(dialog, VK_ESCAPE); }, 1},
      {"close box", [](HWND dialog) { PostMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0); }, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one instance, and Enter stores 100 and 8, so the starting values are put
    // back each time.
    instance_.setSettings({0.5f, 4});
    const DialogRun run = Run([&c](HWND dialog) {
      TypeInto(dialog, kThreshold, "100");
      TypeInto(dialog, kSpacing, "8");
      // The action is only posted and may not have been handled on return, so the results are
      // checked after Run.
      c.act(dialog);
    });
    EXPECT_EQ(run.endCode, c.endCode);
    if (c.endCode == 0) {
      ExpectSettings(0x3DCCCCCD, 8);
    } else {
      ExpectSettings(0x3F000000, 4);
    }
  }
}

}  // namespace
