// The configuration dialog's rules, driven through the fake of the
// window system: what it shows, what OK accepts and refuses, and what Cancel
// leaves behind.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <functional>
#include <string>

#include "binding/filter_procedures.h"
#include "settings/config_dialog.h"
#include "settings/dialog_ids.h"
#include "settings/dialog_services.h"
#include "support/dialog_fake.h"
#include "support/floating_point_probe.h"

namespace {

// Goes into the high word of WM_COMMAND's wParam, above the control's id.
constexpr WPARAM kEditChange = 0x0300;

// Comparing bits catches a threshold that is off by a single rounding step, and tells 0.0 from
// -0.0.
uint32_t Bits(float value) {
  return std::bit_cast<uint32_t>(value);
}

// One instance's records as the host lays them out, and one dialog over them.
class ConfigDialog : public ::testing::Test {
 protected:
  // FilterConfigure is handed only the activation, so the settings and the module's handle must
  // both be reachable from it. The marker's address serves as that handle, which lets a test
  // recognise it.
  ConfigDialog() {
    moduleRecord_.instanceHandle = &moduleMarker_;
    filterRecord_.module = &moduleRecord_;
    activation_.hostFilter = &filterRecord_;
    activation_.settings = &settings_;
  }
  // The callbacks capture locals of the test by reference, so none may stay registered after its
  // test.
  ~ConfigDialog() override { fake_dialog::SetDialogUser(nullptr); }

  // Returns what FilterConfigure gives: the tests expect 0 after an accepted OK, 1 after Cancel
  // and -1 when no dialog could be created.
  int Open(std::function<void(HWND)> user, void* owner = nullptr) {
    fake_dialog::SetDialogUser(std::move(user));
    return FilterConfigure(&activation_, nullptr, owner);
  }
  // Types both texts and presses OK.
  static void TypeAndPressOk(HWND dialog, const std::string& threshold,
                             const std::string& spacing) {
    // Both texts must be in place before the press, because a single OK judges them together.
    fake_dialog::TypeItemText(dialog, IDC_THRESHOLD, threshold);
    fake_dialog::TypeItemText(dialog, IDC_SPACING, spacing);
    fake_dialog::PressButton(dialog, IDOK);
  }
  void ExpectUnchanged(const FilterSettings& before) {
    EXPECT_EQ(Bits(settings_.threshold), Bits(before.threshold));
    EXPECT_EQ(settings_.spacing, before.spacing);
  }

  FilterSettings settings_{0.5f, 4};
  int moduleMarker_ = 0;
  HostModuleRecord moduleRecord_{};
  HostFilterRecord filterRecord_{};
  HostActivation activation_{};
};

TEST_F(ConfigDialog, OpensTemplate101OfTheModuleWithTheDefaultsAndFocusOnOk) {
  // Only the address of this variable matters: it is compared as the owner's window handle.
  int owner = 0;
  const int result = Open(
      [&](HWND dialog) {
        EXPECT_EQ(fake_dialog::DialogModule(dialog), &moduleMarker_);
        EXPECT_EQ(fake_dialog::DialogTemplate(dialog), MAKEINTRESOURCEA(101));
        EXPECT_EQ(fake_dialog::DialogOwner(dialog), reinterpret_cast<HWND>(&owner));
        EXPECT_EQ(fake_dialog::ItemText(dialog, IDC_THRESHOLD), "500");
        EXPECT_EQ(fake_dialog::ItemText(dialog, IDC_SPACING), "4");
        EXPECT_EQ(fake_dialog::Focus(dialog), fake_dialog::ItemWindow(dialog, IDOK));
        fake_dialog::PressButton(dialog, IDCANCEL);
      },
      &owner);
  EXPECT_EQ(result, 1);
  ExpectUnchanged({0.5f, 4});
}

TEST_F(ConfigDialog, ShowsAnySettingsAsUnsignedNumbers) {
  struct Case {
    float threshold;
    int32_t spacing;
    const char* thresholdText;
    const char* spacingText;
  };
  // The texts are the 32-bit result read as unsigned: -0.5 gives -500, shown as 2^32 - 500 =
  // 4294966796. -2147483.75 times 1000 lies below the int32 range and is expected as 2147483648,
  // the bit pattern of the smallest int32.
  const Case cases[] = {
      {std::bit_cast<float>(0x3D072B02u), 8, "33", "8"},  // stored by 33; truncation shows 32
      {0.5f, -4, "500", "4294967292"},
      {1.0f, 1073741824, "1000", "1073741824"},
      {2.5f, 0, "2500", "0"},
      {-0.5f, 3, "4294966796", "3"},
      {-2147483.75f, -2147483647 - 1, "2147483648", "2147483648"},
  };
  for (const Case& c : cases) {
    settings_ = {c.threshold, c.spacing};
    Open([&](HWND dialog) {
      EXPECT_EQ(fake_dialog::ItemText(dialog, IDC_THRESHOLD), c.thresholdText);
      EXPECT_EQ(fake_dialog::ItemText(dialog, IDC_SPACING), c.spacingText);
    });
  }
}

TEST_F(ConfigDialog, OkStoresAcceptedValues) {
  struct Case {
    const char* thresholdText;
    const char* spacingText;
    uint32_t thresholdBits;
    int32_t spacing;
  };
  // The 999 row fixes how the value is computed: 999 times the float 0.001 rounds to 0x3F7FBE78,
  // while 999 / 1000 rounds to 0x3F7FBE77. Replacing the multiplication with a division would fail
  // here.
  const Case cases[] = {
      {"1", "2", 0x3A83126F, 2},
      {"500", "64", 0x3F000000, 64},
      {"999", "1073741824", 0x3F7FBE78, 1073741824},
      {"33", "4", 0x3D072B02, 4},
  };
  for (const Case& c : cases) {
    // No row stores 0.25 or 8, so a field that OK failed to write cannot pass by chance.
    settings_ = {0.25f, 8};
    // -1 is no possible count, so the check below also fails if the callback did not run.
    int beeps = -1;
    const int result = Open([&](HWND dialog) {
      TypeAndPressOk(dialog, c.thresholdText, c.spacingText);
      EXPECT_TRUE(fake_dialog::HasEnded(dialog));
      beeps = fake_dialog::BeepCount(dialog);
    });
    EXPECT_EQ(result, 0) << c.thresholdText << " " << c.spacingText;
    EXPECT_EQ(beeps, 0);
    EXPECT_EQ(Bits(settings_.threshold), c.thresholdBits) << c.thresholdText;
    EXPECT_EQ(settings_.spacing, c.spacing);
  }
}

// A refusal beeps, moves the focus to the button that sent OK, keeps the
// dialog open with the texts as typed, and stores nothing; the Cancel that
// follows leaves the settings as the dialog found them.
TEST_F(ConfigDialog, RefusesSpacingsThatAreNotAPowerOfTwoFrom2To2To30) {
  // 1 is a power of two but too small, and 2147483648 is 2^31, one power too large. 4294967296 is
  // 2^32, which would wrap to 0 in 32 bits, and 1073741823 is one less than the largest accepted
  // spacing.
  for (const char* spacing :
       {"1", "0", "3", "6", "-4", "", "2147483648", "4294967296", "12x", "abc", "1073741823"}) {
    SCOPED_TRACE(spacing);
    settings_ = {0.25f, 8};
    int beeps = -1;
    UINT beepType = 0;
    // Both start as the opposite of what is expected, so a callback that never ran cannot pass.
    bool ended = true, focusOnOk = false;
    std::string spacingShown;
    const int result = Open([&](HWND dialog) {
      // 300 is a valid threshold, so the refusal can only come from the spacing.
      TypeAndPressOk(dialog, "300", spacing);
      // Everything is sampled before the Cancel below, which ends the dialog.
      ended = fake_dialog::HasEnded(dialog);
      beeps = fake_dialog::BeepCount(dialog);
      beepType = fake_dialog::LastBeepType(dialog);
      focusOnOk = fake_dialog::Focus(dialog) == fake_dialog::ItemWindow(dialog, IDOK);
      spacingShown = fake_dialog::ItemText(dialog, IDC_SPACING);
      fake_dialog::PressButton(dialog, IDCANCEL);
    });
    EXPECT_FALSE(ended);
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(beepType, MB_ICONQUESTION);
    EXPECT_TRUE(focusOnOk);
    EXPECT_EQ(spacingShown, spacing);
    EXPECT_EQ(result, 1);
    ExpectUnchanged({0.25f, 8});
  }
}

TEST_F(ConfigDialog, RefusesThresholdsOutside1To999AndKeepsTheSpacingToo) {
  // 0 and 1000 lie just outside the range, and 4294967295 has the same 32 bits as -1. 12.5 lies
  // inside it but is not a whole number.
  for (const char* threshold : {"0", "1000", "-1", "", "4294967295", "12.5", "x"}) {
    SCOPED_TRACE(threshold);
    settings_ = {0.25f, 8};
    int beeps = -1;
    bool ended = true, focusOnOk = false;
    FilterSettings whileOpen{};
    const int result = Open([&](HWND dialog) {
      TypeAndPressOk(dialog, threshold, "64");
      ended = fake_dialog::HasEnded(dialog);
      beeps = fake_dialog::BeepCount(dialog);
      focusOnOk = fake_dialog::Focus(dialog) == fake_dialog::ItemWindow(dialog, IDOK);
      // Copied before Cancel, so a spacing stored too early would show even if Cancel put the old
      // one back.
      whileOpen = settings_;
      fake_dialog::PressButton(dialog, IDCANCEL);
    });
    EXPECT_FALSE(ended);
    EXPECT_EQ(beeps, 1);
    EXPECT_TRUE(focusOnOk);
    // The accepted spacing is not stored before the threshold passes.
    EXPECT_EQ(whileOpen.spacing, 8);
    EXPECT_EQ(result, 1);
    ExpectUnchanged({0.25f, 8});
  }
}

TEST_F(ConfigDialog, StaysOpenThroughRefusalsUntilBothPass) {
  int beeps = -1;
  const int result = Open([&](HWND dialog) {
    // The first press fails on the spacing, the second on the threshold, and the third passes,
    // which makes two beeps in all.
    TypeAndPressOk(dialog, "250", "3");
    TypeAndPressOk(dialog, "1000", "16");
    EXPECT_FALSE(fake_dialog::HasEnded(dialog));
    TypeAndPressOk(dialog, "250", "16");
    beeps = fake_dialog::BeepCount(dialog);
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(beeps, 2);
  EXPECT_EQ(Bits(settings_.threshold), 0x3E800000u);  // 250 thousandths is exactly 0.25
  EXPECT_EQ(settings_.spacing, 16);
}

TEST_F(ConfigDialog, AThresholdStoredByTheDialogComesBackUnchanged) {
  // Round 0 types 33 and stores it; round 1 presses OK on the text the dialog made from the stored
  // float. That float is slightly below 0.033, so a display that cut it to 32 would make the
  // setting drift each time the dialog is confirmed.
  for (int round = 0; round < 2; ++round) {
    std::string shown;
    Open([&](HWND dialog) {
      if (round == 0) fake_dialog::TypeItemText(dialog, IDC_THRESHOLD, "33");
      shown = fake_dialog::ItemText(dialog, IDC_THRESHOLD);
      fake_dialog::PressButton(dialog, IDOK);
    });
    EXPECT_EQ(shown, "33");
    EXPECT_EQ(Bits(settings_.threshold), 0x3D072B02u);
  }
}

TEST_F(ConfigDialog, ARefusalFocusesTheControlThatSentTheCommand) {
  Open([&](HWND dialog) {
    fake_dialog::TypeItemText(dialog, IDC_SPACING, "3");
    HWND sender = fake_dialog::ItemWindow(dialog, IDC_SPACING);
    // The command carries OK's id but the spacing field's window, which separates focusing the
    // sender from always focusing the OK button.
    EXPECT_EQ(vasquil::ConfigDialogProc(dialog, WM_COMMAND, IDOK, reinterpret_cast<LPARAM>(sender)),
              TRUE);
    EXPECT_EQ(fake_dialog::Focus(dialog), sender);
  });
}

TEST_F(ConfigDialog, AnswersNotificationsAndIgnoresOtherCommandsAndMessages) {
  const int result = Open([&](HWND dialog) {
    using vasquil::ConfigDialogProc;
    HWND edit = fake_dialog::ItemWindow(dialog, IDC_THRESHOLD);
    const auto item = reinterpret_cast<LPARAM>(edit);
    // TRUE means the message was handled, and FALSE leaves it to the dialog manager. The same
    // window is passed with each of these ids, so the answers must depend on the id alone.
    EXPECT_EQ(ConfigDialogProc(dialog, WM_COMMAND, MAKEWPARAM(IDC_THRESHOLD, kEditChange), item),
              TRUE);
    EXPECT_EQ(ConfigDialogProc(dialog, WM_COMMAND, MAKEWPARAM(IDC_SPACING, kEditChange), item),
              TRUE);
    EXPECT_EQ(ConfigDialogProc(dialog, WM_COMMAND, MAKEWPARAM(1003, 0), item), FALSE);
    EXPECT_EQ(ConfigDialogProc(dialog, WM_COMMAND, MAKEWPARAM(0xFFFF, 0), item), FALSE);
    EXPECT_EQ(ConfigDialogProc(dialog, 0x0010 /* WM_CLOSE */, 0, 0), FALSE);
    EXPECT_EQ(ConfigDialogProc(dialog, 0x0200 /* WM_MOUSEMOVE */, 0, 0), FALSE);
    EXPECT_FALSE(fake_dialog::HasEnded(dialog));
    EXPECT_EQ(fake_dialog::BeepCount(dialog), 0);
    // The notification code is not looked at: an accelerator's OK is OK.
    fake_dialog::TypeItemText(dialog, IDC_THRESHOLD, "100");
    // The spacing still shows its opening 4, so only the new threshold changes. The window
    // argument is 0 because an accelerator has no sending control.
    EXPECT_EQ(ConfigDialogProc(dialog, WM_COMMAND, MAKEWPARAM(IDOK, 1), 0), TRUE);
    EXPECT_TRUE(fake_dialog::HasEnded(dialog));
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(Bits(settings_.threshold), 0x3DCCCCCDu);
}

TEST_F(ConfigDialog, ADialogThatCannotBeCreatedChangesNothing) {
  settings_ = {0.125f, 32};
  // Without a user the fake is expected to create no dialog, so the call must return -1 and leave
  // the settings alone.
  fake_dialog::SetDialogUser(nullptr);
  EXPECT_EQ(FilterConfigure(&activation_, nullptr, nullptr), -1);
  ExpectUnchanged({0.125f, 32});
}

TEST_F(ConfigDialog, SameValuesUnderAHostileFloatingPointStateWhichComesBack) {
  const auto hostile = vasquil_test::HostileFloatingPointState();
  // This float is just under 0.505, so a product rounded down would show 504.
  settings_ = {std::bit_cast<float>(0x3F0147AEu), 4};  // stored by 505
  std::string shown;
  vasquil_test::FloatingPointState after{};
  {
    // The state is read back inside this scope, because its end restores the test's own state and
    // would hide a change made by the dialog. The comparisons wait until after it, so they run
    // under the normal state.
    vasquil_test::ScopedState state(hostile);
    Open([&](HWND dialog) {
      shown = fake_dialog::ItemText(dialog, IDC_THRESHOLD);
      TypeAndPressOk(dialog, "999", "4");
    });
    after = vasquil_test::CurrentFloatingPointState();
  }
  EXPECT_EQ(after, hostile);
  EXPECT_EQ(shown, "505");
  // 999 times the float 0.001 falls between two floats; rounding down would store 0x3F7FBE77
  // instead.
  EXPECT_EQ(Bits(settings_.threshold), 0x3F7FBE78u);
}

}  // namespace
