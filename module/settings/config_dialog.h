// The configuration dialog's procedure, for FilterConfigure and the tests.
#pragma once

#include "dialog_services.h"

namespace vasquil {

INT_PTR CALLBACK ConfigDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace vasquil
