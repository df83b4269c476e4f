/*
 * Forks and execs Xvfb, learns its display number through a pipe, and ties the server's life to
 * the returned object. Start blocks until the number arrives or fails, and the destructor ends the
 * child.
 */
#include "private_display.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>

namespace vasquil_obs_test {

std::unique_ptr<PrivateDisplay> PrivateDisplay::Start(std::string* error) {
  // Xvfb writes the display number it took to -displayfd once it accepts
  // clients, so nothing is guessed and nothing polled.
  int pipe_ends[2];
  if (pipe2(pipe_ends, O_CLOEXEC) != 0) {
    *error = "no pipe for Xvfb";
    return nullptr;
  }
  const pid_t pid = fork();
  if (pid < 0) {
    *error = "cannot start Xvfb";
    return nullptr;
  }
  if (pid == 0) {
    // A test that dies takes its display with it.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // The copy does not inherit O_CLOEXEC, so it survives the exec.
    dup2(pipe_ends[1], 3);
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    execlp("Xvfb", "Xvfb", "-displayfd", "3", "-nolisten", "tcp", "-screen", "0", "1280x720x24",
           "-noreset", static_cast<char*>(nullptr));
    _exit(127);
  }
  // With the parent's write end closed, a dying Xvfb gives end of file at once instead of a
  // 20-second wait.
  close(pipe_ends[1]);
  // From here every return path stops and reaps the child through the destructor.
  std::unique_ptr<PrivateDisplay> display(new PrivateDisplay);
  display->pid_ = pid;
  std::string number;
  pollfd ready{pipe_ends[0], POLLIN, 0};
  while (number.find('\n') == std::string::npos && poll(&ready, 1, 20000) > 0) {
    char text[16];
    const ssize_t got = read(pipe_ends[0], text, sizeof text);
    if (got <= 0) break;
    number.append(text, size_t(got));
  }
  close(pipe_ends[0]);
  if (number.find('\n') == std::string::npos) {
    *error = "Xvfb did not start";
    return nullptr;
  }
  // "99\n" becomes ":99".
  number.resize(number.find('\n'));
  display->name_ = ':';
  display->name_ += number;
  return display;
}

PrivateDisplay::~PrivateDisplay() {
  // kill(-1) would signal every process we may signal.
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  int status = 0;
  waitpid(pid_, &status, 0);
}

}  // namespace vasquil_obs_test
