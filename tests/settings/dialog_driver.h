// Drives the module's real dialog through the window system, from a second
// thread, the way a user at the keyboard would: the dialog runs its modal
// loop on the calling thread while the user's actions reach it as messages.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "filter_instance.h"

namespace vasquil_test {

struct DialogRun {
  int endCode = -1;
  bool opened = false;
  // False when the user's actions left the dialog open and it had to be
  // closed for them.
  bool endedByUser = false;
};

// Opens the dialog through the instance's configure procedure and hands the
// dialog window to `user` once it shows. Never waits for ever: a dialog that
// does not open, or stays open after `user`, is given up on or closed.
DialogRun RunDialog(vhost::FilterInstance& instance, const std::function<void(HWND dialog)>& user);

void TypeInto(HWND dialog, int item, const char* text);
std::string ItemText(HWND dialog, int item);
// Clicks a button as the mouse does, through the button itself.
void Click(HWND dialog, int item);
// A key pressed while the dialog has the keyboard focus; it is handled some
// time after this returns.
void PressKey(HWND dialog, WPARAM virtualKey);
HWND FocusOf(HWND dialog);
bool IsOpen(HWND dialog);

}  // namespace vasquil_test
