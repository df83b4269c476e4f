// The module where there is no window system (Linux) has no dialog: the
// configure procedure answers as the window system does when it cannot
// create one, and the settings stay as they were.
#include "config_dialog.h"

namespace vasquil {

int RunConfigDialog(void* /*module*/, void* /*ownerWindow*/, FilterSettings* /*settings*/) {
  return -1;
}

}  // namespace vasquil
