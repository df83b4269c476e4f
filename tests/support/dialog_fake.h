// A fake of the window system's dialog services where there is none
// (Linux): the calls the configuration dialog makes (declared in
// settings/dialog_services.h), over an in-memory dialog that a test drives
// in place of a user.
#pragma once

#include <functional>
#include <string>

#include "settings/dialog_services.h"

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
