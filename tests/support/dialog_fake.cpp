// The fake's in-memory dialogs: item texts, window words, focus and
// beeps, kept per dialog so nested or repeated dialogs do not mix.
#include "dialog_fake.h"

#include <map>
#include <memory>
#include <utility>

struct DialogWindow {
  DLGPROC procedure = nullptr;
  HINSTANCE module = nullptr;
  LPCSTR templateName = nullptr;
  HWND ownerWindow = nullptr;
  std::map<int, LONG_PTR> windowWords;
  std::map<int, std::string> itemTexts;
  std::map<int, std::unique_ptr<DialogWindow>> itemWindows;
  DialogWindow* owner = nullptr;
  HWND focus = nullptr;
  int beeps = 0;
  UINT lastBeep = 0;
  bool ended = false;
  INT_PTR endCode = 0;
};

namespace {

fake_dialog::DialogUser dialogUser;
// The dialog that the current modal loop runs; child windows find it here.
DialogWindow* current = nullptr;

DialogWindow* DialogOf(HWND window) {
  return window->owner != nullptr ? window->owner : window;
}

// Reads an unsigned decimal number the way the window system does: optional
// blanks, digits only, and a value that fits 32 bits.
bool ParseUnsigned(const std::string& text, UINT* value) {
  size_t at = text.find_first_not_of(' ');
  if (at == std::string::npos) return false;
  uint64_t result = 0;
  for (; at < text.size(); ++at) {
    const char c = text[at];
    if (c < '0' || c > '9') return false;
    result = result * 10 + static_cast<uint64_t>(c - '0');
    if (result > 0xFFFFFFFFu) return false;
  }
  *value = static_cast<UINT>(result);
  return true;
}

}  // namespace

INT_PTR DialogBoxParamA(HINSTANCE module, LPCSTR templateName, HWND owner, DLGPROC procedure,
                        LPARAM initValue) {
  if (!dialogUser) return -1;
  DialogWindow dialog;
  dialog.procedure = procedure;
  dialog.module = module;
  dialog.templateName = templateName;
  dialog.ownerWindow = owner;
  DialogWindow* outer = std::exchange(current, &dialog);
  // TRUE asks the window system to focus the first tab stop, OK in every
  // template the fake serves.
  if (procedure(&dialog, WM_INITDIALOG, 0, initValue) != FALSE) {
    dialog.focus = fake_dialog::ItemWindow(&dialog, IDOK);
  }
  dialogUser(&dialog);
  // A user that walks away leaves the dialog to the close box, which sends
  // the Cancel command as the window system does.
  if (!dialog.ended) fake_dialog::PressButton(&dialog, IDCANCEL);
  current = outer;
  return dialog.ended ? dialog.endCode : -1;
}

LONG_PTR SetWindowLongPtrA(HWND window, int index, LONG_PTR value) {
  return std::exchange(window->windowWords[index], value);
}

LONG_PTR GetWindowLongPtrA(HWND window, int index) {
  return window->windowWords[index];
}

BOOL SetDlgItemInt(HWND dialog, int item, UINT value, BOOL isSigned) {
  dialog->itemTexts[item] =
      isSigned ? std::to_string(static_cast<int>(value)) : std::to_string(value);
  return TRUE;
}

UINT GetDlgItemInt(HWND dialog, int item, BOOL* translated, BOOL /*isSigned*/) {
  UINT value = 0;
  const bool ok = ParseUnsigned(dialog->itemTexts[item], &value);
  if (translated != nullptr) *translated = ok ? TRUE : FALSE;
  return ok ? value : 0;
}

HWND SetFocus(HWND window) {
  if (window == nullptr) return nullptr;
  DialogWindow* dialog = DialogOf(window);
  return std::exchange(dialog->focus, window);
}

BOOL MessageBeep(UINT type) {
  if (current != nullptr) {
    ++current->beeps;
    current->lastBeep = type;
  }
  return TRUE;
}

BOOL EndDialog(HWND dialog, INT_PTR result) {
  dialog->ended = true;
  dialog->endCode = result;
  return TRUE;
}

namespace fake_dialog {

void SetDialogUser(DialogUser user) {
  dialogUser = std::move(user);
}

void TypeItemText(HWND dialog, int item, const std::string& text) {
  dialog->itemTexts[item] = text;
}

std::string ItemText(HWND dialog, int item) {
  return dialog->itemTexts[item];
}

void PressButton(HWND dialog, int item) {
  if (dialog->ended) return;
  HWND button = ItemWindow(dialog, item);
  dialog->procedure(dialog, WM_COMMAND, static_cast<WPARAM>(item),
                    reinterpret_cast<LPARAM>(button));
}

HWND ItemWindow(HWND dialog, int item) {
  auto& window = dialog->itemWindows[item];
  if (!window) {
    window = std::make_unique<DialogWindow>();
    window->owner = dialog;
  }
  return window.get();
}

HWND Focus(HWND dialog) {
  return dialog->focus;
}
HINSTANCE DialogModule(HWND dialog) {
  return dialog->module;
}
LPCSTR DialogTemplate(HWND dialog) {
  return dialog->templateName;
}
HWND DialogOwner(HWND dialog) {
  return dialog->ownerWindow;
}
int BeepCount(HWND dialog) {
  return dialog->beeps;
}
UINT LastBeepType(HWND dialog) {
  return dialog->lastBeep;
}
bool HasEnded(HWND dialog) {
  return dialog->ended;
}

}  // namespace fake_dialog
