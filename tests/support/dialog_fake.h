// A fake of the window system's dialog services where there is none
// (Linux): the same calls the configuration dialog makes, over an in-memory
// dialog that a program drives in place of a user.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

struct FakeDialog;

using HWND = FakeDialog*;
using HINSTANCE = void*;
using UINT = unsigned int;
using BOOL = int;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using INT_PTR = intptr_t;
using LONG_PTR = intptr_t;
using LPCSTR = const char*;
using DLGPROC = INT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

#define CALLBACK
#define TRUE 1
#define FALSE 0
#define WM_INITDIALOG 0x0110
#define WM_COMMAND 0x0111
#define IDOK 1
#define IDCANCEL 2
#define MB_ICONQUESTION 0x00000020u
#define DWLP_USER (2 * static_cast<int>(sizeof(void*)))
#define LOWORD(value) (static_cast<unsigned>(value) & 0xFFFFu)
#define MAKEWPARAM(low, high) \
  static_cast<WPARAM>((static_cast<unsigned>(low) & 0xFFFFu) | (static_cast<unsigned>(high) << 16))
#define MAKEINTRESOURCEA(id) reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(id))

INT_PTR DialogBoxParamA(HINSTANCE module, LPCSTR templateName, HWND owner, DLGPROC procedure,
                        LPARAM initValue);
LONG_PTR SetWindowLongPtrA(HWND window, int index, LONG_PTR value);
LONG_PTR GetWindowLongPtrA(HWND window, int index);
BOOL SetDlgItemInt(HWND dialog, int item, UINT value, BOOL isSigned);
UINT GetDlgItemInt(HWND dialog, int item, BOOL* translated, BOOL isSigned);
HWND SetFocus(HWND window);
BOOL MessageBeep(UINT type);
BOOL EndDialog(HWND dialog, INT_PTR result);

// Driving the fake. The user acts once the dialog is initialised; a
// dialog still open when the user returns is closed through its close box
// (the Cancel command). With no user set, DialogBoxParamA fails with -1, as
// when the window system cannot create the dialog.
namespace fake_dialog {

using DialogUser = std::function<void(HWND dialog)>;
void SetDialogUser(DialogUser user);

void TypeItemText(HWND dialog, int item, const std::string& text);
std::string ItemText(HWND dialog, int item);
// Sends the command of a button, as a click does; lParam carries the
// button's own window.
void PressButton(HWND dialog, int item);
HWND ItemWindow(HWND dialog, int item);
HWND Focus(HWND dialog);
// What DialogBoxParamA was given for this dialog.
HINSTANCE DialogModule(HWND dialog);
LPCSTR DialogTemplate(HWND dialog);
HWND DialogOwner(HWND dialog);
int BeepCount(HWND dialog);
UINT LastBeepType(HWND dialog);
bool HasEnded(HWND dialog);

}  // namespace fake_dialog
