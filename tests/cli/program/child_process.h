// A program run beside the tests with its standard streams as pipes: the
// tool itself and ffmpeg's programs, always from an argument vector and
// never a shell.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace vasquil_cli {

struct ChildStreams {
  bool feedInput = false;   // we write its standard input
  bool readOutput = false;  // we read its standard output
  bool ownGroup = false;    // in a process group of its own, as a shell starts a job
};

class ChildProcess {
 public:
  enum class StartFailure { kNone, kProgramNotFound, kOther };

  // Starts arguments[0], looked up on the search path. `environment`, when
  // given, is the child's whole environment ("NAME=value" entries). The
  // child's error stream is collected and can be read after Wait().
  static std::unique_ptr<ChildProcess> Start(const std::vector<std::string>& arguments,
                                             ChildStreams streams, StartFailure* failure,
                                             std::string* error,
                                             const std::vector<std::string>* environment = nullptr);

  // Stops a child that was not waited for, so that no process outlives us.
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool WriteAll(const void* data, size_t size);
  // Fills `data` unless the stream ends first; returns the bytes read.
  size_t ReadFull(void* data, size_t size);
  std::string ReadAll();
  void CloseInput();
  // Sends the child a signal, as a user pressing Ctrl-C or a system
  // shutting down would.
  void Signal(int number);
  // Sends the signal to the child's whole process group (ownGroup), as the
  // terminal sends Ctrl-C to every process of a job.
  void SignalGroup(int number);
  // The exit status; -1 when the child ended by a signal or cannot be waited for.
  int Wait();
  // The child's peak resident memory in bytes, after Wait().
  long peakResidentBytes() const { return peakResidentBytes_; }
  // The signal that ended the child, after Wait(); 0 when it exited.
  int endingSignal() const { return endingSignal_; }
  // The child's error stream, after Wait(); its last line says most.
  const std::string& errorOutput() const { return errorOutput_; }
  std::string LastErrorLine() const;

 private:
  ChildProcess() = default;
  void CollectErrors();

  int pid_ = -1;
  int input_ = -1;
  int output_ = -1;
  int errors_ = -1;
  bool waited_ = false;
  int status_ = -1;
  long peakResidentBytes_ = 0;
  int endingSignal_ = 0;
  std::thread errorReader_;
  std::string errorOutput_;
};

}  // namespace vasquil_cli
