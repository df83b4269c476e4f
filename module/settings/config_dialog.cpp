// The configuration dialog: shows an instance's settings, tests what the user
// typed at OK, and stores it only when both values pass.
#include "config_dialog.h"

#include <cstdint>

#include "dialog_ids.h"
#include "filter_settings.h"
#include "platform/floating_point_state.h"
#include "setting_declarations.h"
#include "threshold_conversion.h"

namespace vasquil {
namespace {

FilterSettings* SettingsOf(HWND dialog) {
  return reinterpret_cast<FilterSettings*>(GetWindowLongPtrA(dialog, DWLP_USER));
}

// Item texts read as unsigned 32-bit numbers; the tests below take them as
// signed, so readings of 2^31 and more are negative and refused.
bool ReadItem(HWND dialog, int item, int32_t* value) {
  BOOL ok = FALSE;
  const UINT reading = GetDlgItemInt(dialog, item, &ok, FALSE);
  *value = static_cast<int32_t>(reading);
  return ok != FALSE;
}

void ShowSettings(HWND dialog, const FilterSettings& settings) {
  SetDlgItemInt(dialog, IDC_THRESHOLD,
                static_cast<UINT>(ThousandthsFromThreshold(settings.threshold)), FALSE);
  SetDlgItemInt(dialog, IDC_SPACING, static_cast<UINT>(settings.spacing), FALSE);
}

INT_PTR Refuse(LPARAM sender) {
  SetFocus(reinterpret_cast<HWND>(sender));
  MessageBeep(MB_ICONQUESTION);
  return TRUE;
}

// Spacing first, then threshold; nothing is stored until both pass, so a
// Cancel after a refusal leaves the settings as the dialog found them.
INT_PTR AcceptOrRefuse(HWND dialog, LPARAM sender) {
  int32_t spacing = 0;
  if (!ReadItem(dialog, IDC_SPACING, &spacing) || !kSpacing.Accepts(spacing)) {
    return Refuse(sender);
  }
  int32_t thousandths = 0;
  if (!ReadItem(dialog, IDC_THRESHOLD, &thousandths) || !kThreshold.Accepts(thousandths)) {
    return Refuse(sender);
  }
  FilterSettings* settings = SettingsOf(dialog);
  settings->spacing = spacing;
  settings->threshold = ThresholdFromThousandths(thousandths);
  EndDialog(dialog, 0);
  return TRUE;
}

}  // namespace

INT_PTR CALLBACK ConfigDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  ScopedFloatingPointState pinnedState;
  switch (message) {
    case WM_INITDIALOG:
      SetWindowLongPtrA(dialog, DWLP_USER, lParam);
      ShowSettings(dialog, *reinterpret_cast<const FilterSettings*>(lParam));
      return TRUE;  // the window system focuses the first tab stop, OK
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK:
          return AcceptOrRefuse(dialog, lParam);
        case IDCANCEL:
          EndDialog(dialog, 1);
          return TRUE;
        case IDC_THRESHOLD:
        case IDC_SPACING:
          return TRUE;
        default:
          return FALSE;
      }
    default:
      return FALSE;
  }
}

int RunConfigDialog(void* module, void* ownerWindow, FilterSettings* settings) {
  return static_cast<int>(DialogBoxParamA(
      static_cast<HINSTANCE>(module), MAKEINTRESOURCEA(IDD_VASQUIL_CONFIG),
      static_cast<HWND>(ownerWindow), ConfigDialogProc, reinterpret_cast<LPARAM>(settings)));
}

}  // namespace vasquil
