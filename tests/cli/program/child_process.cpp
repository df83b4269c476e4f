/*
 * Runs another program with its standard streams on pipes or /dev/null. Start makes the pipes,
 * spawns the child and leaves a thread gathering its error output, while the caller feeds input
 * and reads output through blocking calls. Wait closes those pipes, reaps the child and joins the
 * thread; the destructor goes through it too. The error text is shared with that thread without a
 * lock, so it is settled only after Wait.
 */
#include "child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

extern char** environ;

namespace vasquil_cli {
namespace {

// A runaway child could print without end; its last words are what matter.
constexpr size_t kErrorOutputKept = 64 * 1024;

void KeepTail(std::string* text, const char* data, size_t size) {
  text->append(data, size);
  if (text->size() > kErrorOutputKept) text->erase(0, text->size() - kErrorOutputKept);
}

}  // namespace

// Trailing line ends go first, so "one\ntwo\n" gives "two" and not an empty line. Call it after
// Wait, when the reading thread no longer adds to the text.
std::string ChildProcess::LastErrorLine() const {
  std::string text = errorOutput_;
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  const size_t start = text.find_last_of('\n');
  return start == std::string::npos ? text : text.substr(start + 1);
}

namespace {

constexpr int kFramePipeBytes = 1 << 20;

void CloseIfOpen(int* fd) {
  if (*fd >= 0) close(*fd);
  *fd = -1;
}

}  // namespace

std::unique_ptr<ChildProcess> ChildProcess::Start(const std::vector<std::string>& arguments,
                                                  ChildStreams streams, StartFailure* failure,
                                                  std::string* error,
                                                  const std::vector<std::string>* environment) {
  *failure = StartFailure::kOther;
  std::unique_ptr<ChildProcess> child(new ChildProcess);
  int inputPipe[2] = {-1, -1}, outputPipe[2] = {-1, -1}, errorPipe[2] = {-1, -1};
  bool piped = true;
  // Close-on-exec keeps the pipe ends out of the child except for the copies dup2 makes. A child
  // holding the write end of its own input would never see that input end.
  if (streams.feedInput) piped = piped && pipe2(inputPipe, O_CLOEXEC) == 0;
  if (streams.readOutput) piped = piped && pipe2(outputPipe, O_CLOEXEC) == 0;
  piped = piped && pipe2(errorPipe, O_CLOEXEC) == 0;
  auto closeAll = [&] {
    for (int* end : {&inputPipe[0], &inputPipe[1], &outputPipe[0], &outputPipe[1], &errorPipe[0],
                     &errorPipe[1]}) {
      CloseIfOpen(end);
    }
  };
  if (!piped) {
    *error = std::string("cannot make a pipe: ") + std::strerror(errno);
    closeAll();
    return nullptr;
  }
  // Frames are megabytes; a larger pipe takes one in fewer turns between
  // the processes. Where the system refuses, the default size still works.
  for (int end : {inputPipe[1], outputPipe[0]}) {
    if (end >= 0) fcntl(end, F_SETPIPE_SZ, kFramePipeBytes);
  }

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (streams.feedInput) {
    posix_spawn_file_actions_adddup2(&actions, inputPipe[0], STDIN_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  }
  if (streams.readOutput) {
    posix_spawn_file_actions_adddup2(&actions, outputPipe[1], STDOUT_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  }
  posix_spawn_file_actions_adddup2(&actions, errorPipe[1], STDERR_FILENO);

  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  if (environment != nullptr) {
    for (const std::string& entry : *environment) envp.push_back(const_cast<char*>(entry.c_str()));
    envp.push_back(nullptr);
  }
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  if (streams.ownGroup) {
    // Group 0 puts the child in a new group numbered like its own pid, which is the number
    // SignalGroup uses.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
  }
  pid_t pid = -1;
  // The spawn call returns its error number instead of setting errno.
  const int spawned = posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(),
                                   environment != nullptr ? envp.data() : environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    closeAll();
    if (spawned == ENOENT) {
      *failure = StartFailure::kProgramNotFound;
      *error = arguments[0] + " not found";
    } else {
      *error = "cannot start " + arguments[0] + ": " + std::strerror(spawned);
    }
    return nullptr;
  }
  child->pid_ = pid;
  // The child's ends must be closed here, or reads of its output and errors would never reach an
  // end and Wait would hang on the join.
  CloseIfOpen(&inputPipe[0]);
  CloseIfOpen(&outputPipe[1]);
  CloseIfOpen(&errorPipe[1]);
  child->input_ = inputPipe[1];
  child->output_ = outputPipe[0];
  child->errors_ = errorPipe[0];
  // Errors are drained on their own thread, so a child that prints a lot cannot block on a full
  // pipe while the caller is busy with frames.
  child->errorReader_ = std::thread([raw = child.get()] { raw->CollectErrors(); });
  *failure = StartFailure::kNone;
  return child;
}

void ChildProcess::CollectErrors() {
  char buffer[4096];
  for (;;) {
    const ssize_t got = read(errors_, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    KeepTail(&errorOutput_, buffer, static_cast<size_t>(got));
  }
}

bool ChildProcess::WriteAll(const void* data, size_t size) {
  const auto* bytes = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t wrote = write(input_, bytes, size);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    bytes += wrote;
    size -= static_cast<size_t>(wrote);
  }
  return true;
}

// A pipe hands over data in pieces, so this reads on until the size is met. A smaller count means
// the output ended or a read failed.
size_t ChildProcess::ReadFull(void* data, size_t size) {
  auto* bytes = static_cast<char*>(data);
  size_t done = 0;
  while (done < size) {
    const ssize_t got = read(output_, bytes + done, size - done);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += static_cast<size_t>(got);
  }
  return done;
}

void ChildProcess::CloseInput() {
  CloseIfOpen(&input_);
}

int ChildProcess::Wait() {
  if (waited_) return status_;
  waited_ = true;
  // Closing both pipes before waiting lets a child that still reads see the end of its input, and
  // keeps one that still writes from blocking on a full pipe. Read all wanted output before this.
  CloseInput();
  CloseIfOpen(&output_);
  int status = 0;
  struct rusage usage {};
  pid_t result;
  do {
    result = wait4(pid_, &status, 0, &usage);
  } while (result < 0 && errno == EINTR);
  // A child ended by a signal gives -1 here, and the signal's number is kept apart.
  status_ = result == pid_ && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  endingSignal_ = result == pid_ && WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  peakResidentBytes_ = usage.ru_maxrss * 1024L;  // Linux counts kilobytes
  // The thread still reads from this pipe, so it is joined before the descriptor is closed.
  if (errorReader_.joinable()) errorReader_.join();
  CloseIfOpen(&errors_);
  return status_;
}

void ChildProcess::Signal(int number) {
  // Once reaped, the pid may belong to another process, so nothing is sent after Wait.
  if (!waited_ && pid_ > 0) kill(pid_, number);
}

void ChildProcess::SignalGroup(int number) {
  if (!waited_ && pid_ > 0) kill(-pid_, number);
}

ChildProcess::~ChildProcess() {
  if (!waited_ && pid_ > 0) kill(pid_, SIGTERM);
  Wait();
}

std::string ChildProcess::ReadAll() {
  std::string text;
  char buffer[4096];
  for (;;) {
    const size_t got = ReadFull(buffer, sizeof buffer);
    text.append(buffer, got);
    // A short read marks the end: 10000 bytes come as 4096, 4096 and 1808.
    if (got < sizeof buffer) return text;
  }
}

}  // namespace vasquil_cli
