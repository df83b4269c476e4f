// The window system's dialog services that the configuration dialog uses.
// On Windows they are the real ones. Elsewhere there is no window system:
// the calls are declared here as Windows declares them, and the dialog is
// linked only where something provides them (the tests' fake of them,
// tests/support/dialog_fake.cpp); the module itself goes without the dialog.
#pragma once

#if defined(_WIN32)
#include <windows.h>
#else
#include <cstdint>

// A dialog or one of its items; only whoever provides the calls knows it.
struct DialogWindow;

using HWND = DialogWindow*;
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
#endif
