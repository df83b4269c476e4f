// Opens the module's dialog with its default settings and holds it open for a
// while, for a picture of it: prints "open X Y WIDTH HEIGHT", the dialog's
// place on the screen, once it shows, then cancels it after the given seconds.
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "dialog_driver.h"
#include "loaded_module.h"

int main(int argc, char** argv) {
  const int holdSeconds = argc > 1 ? std::atoi(argv[1]) : 5;
  std::string error;
  auto module = vhost::LoadedModule::Load(VASQUIL_MODULE_FILE, &error);
  if (!module) {
    std::fprintf(stderr, "show_dialog: %s\n", error.c_str());
    return 1;
  }
  vhost::FilterInstance instance(*module);
  const vasquil_test::DialogRun run = vasquil_test::RunDialog(instance, [&](HWND dialog) {
    RECT place{};
    GetWindowRect(dialog, &place);
    std::printf("open %ld %ld %ld %ld\n", place.left, place.top, place.right - place.left,
                place.bottom - place.top);
    std::fflush(stdout);
    std::this_thread::sleep_for(std::chrono::seconds(holdSeconds));
    vasquil_test::Click(dialog, IDCANCEL);
  });
  if (!run.opened) {
    std::fprintf(stderr, "show_dialog: the dialog did not open (end code %d)\n", run.endCode);
    return 1;
  }
  return 0;
}
