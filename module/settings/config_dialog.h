// The configuration dialog: its procedure, and the modal run of it over one
// instance's settings.
#pragma once

#include "dialog_services.h"
#include "filter_settings.h"

namespace vasquil {

INT_PTR CALLBACK ConfigDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Runs dialog template 101 of `module` over `settings`, which OK changes in
// place: 0 after OK, 1 after Cancel, or the window system's failure result.
int RunConfigDialog(void* module, void* ownerWindow, FilterSettings* settings);

}  // namespace vasquil
