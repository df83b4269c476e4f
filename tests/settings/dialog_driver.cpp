/*
 * Runs a modal dialog on the calling thread while a second thread finds its window, plays the user
 * and closes it if the user did not. One atomic flag, set once Configure returns, ends both
 * polling loops, so the driver thread does not outlive the dialog by long. RunDialog joins that
 * thread before returning, so the result it fills in is complete by then. The helpers take the
 * dialog's handle and reach it either by sent messages, which wait until handled, or by posted
 * ones, which do not.
 */
#include "dialog_driver.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

namespace vasquil_test {
namespace {

constexpr char kCaption[] = "Vasquil - beta 0.6";
constexpr char kDialogClass[] = "#32770";
// Hang guards only: a dialog opens and closes in far less.
constexpr auto kPatience = std::chrono::seconds(20);
constexpr auto kPoll = std::chrono::milliseconds(10);

struct Search {
  HWND found = nullptr;
};

// A window exists before it is shown, so visibility is tested too; FALSE ends the enumeration at
// the first match.
BOOL CALLBACK CheckWindow(HWND window, LPARAM searchAddress) {
  char name[64] = {};
  char caption[64] = {};
  GetClassNameA(window, name, sizeof name);
  GetWindowTextA(window, caption, sizeof caption);
  if (std::strcmp(name, kDialogClass) == 0 && std::strcmp(caption, kCaption) == 0 &&
      IsWindowVisible(window)) {
    reinterpret_cast<Search*>(searchAddress)->found = window;
    return FALSE;
  }
  return TRUE;
}

HWND WaitForDialog(DWORD thread, const std::atomic<bool>& configureReturned) {
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (!configureReturned && std::chrono::steady_clock::now() < deadline) {
    Search search;
    EnumThreadWindows(thread, CheckWindow, reinterpret_cast<LPARAM>(&search));
    if (search.found != nullptr) return search.found;
    std::this_thread::sleep_for(kPoll);
  }
  return nullptr;
}

bool WaitForReturn(const std::atomic<bool>& configureReturned) {
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (!configureReturned && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(kPoll);
  }
  return configureReturned;
}

}  // namespace

DialogRun RunDialog(vhost::FilterInstance& instance, const std::function<void(HWND dialog)>& user) {
  DialogRun run;
  // Taken here because inside the lambda it would name the driver thread, which owns no dialog.
  const DWORD dialogThread = GetCurrentThreadId();
  std::atomic<bool> configureReturned{false};
  std::thread driver([&] {
    HWND dialog = WaitForDialog(dialogThread, configureReturned);
    if (dialog == nullptr) return;
    run.opened = true;
    user(dialog);
    run.endedByUser = WaitForReturn(configureReturned);
    // Closing from here lets the test fail instead of hanging.
    while (!run.endedByUser && !configureReturned) {
      PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
      std::this_thread::sleep_for(kPoll * 10);
    }
  });
  run.endCode = instance.Configure(nullptr);
  configureReturned = true;
  driver.join();
  return run;
}

void TypeInto(HWND dialog, int item, const char* text) {
  SetDlgItemTextA(dialog, item, text);
}

std::string ItemText(HWND dialog, int item) {
  char text[64] = {};
  GetDlgItemTextA(dialog, item, text, sizeof text);
  return text;
}

void Click(HWND dialog, int item) {
  SendMessageA(GetDlgItem(dialog, item), BM_CLICK, 0, 0);
}

void PressKey(HWND dialog, WPARAM virtualKey) {
  // Posted keys bypass the input queue that would route them to the focus, so the target is looked
  // up here.
  HWND target = FocusOf(dialog);
  if (target == nullptr) target = dialog;
  const UINT scanCode = MapVirtualKeyA(static_cast<UINT>(virtualKey), MAPVK_VK_TO_VSC);
  // Bits 0-15 hold the repeat count and 16-23 the scan code: Enter, scan code 0x1C, gives
  // 0x001C0001. The key-up adds bits 30 and 31, giving 0xC01C0001.
  PostMessageA(target, WM_KEYDOWN, virtualKey, 1 | (static_cast<LPARAM>(scanCode) << 16));
  PostMessageA(target, WM_KEYUP, virtualKey,
               1 | (static_cast<LPARAM>(scanCode) << 16) | (LPARAM{3} << 30));
}

HWND FocusOf(HWND dialog) {
  // GetFocus would see only the calling thread's own queue; cbSize must be set or the call fails.
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  if (!GetGUIThreadInfo(GetWindowThreadProcessId(dialog, nullptr), &info)) return nullptr;
  return info.hwndFocus;
}

bool IsOpen(HWND dialog) {
  return IsWindow(dialog) && IsWindowVisible(dialog);
}

}  // namespace vasquil_test
