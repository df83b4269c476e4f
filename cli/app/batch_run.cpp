#include "app/batch_run.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <system_error>

#include "app/job_count.h"
#include "app/overwrite_check.h"
#include "app/tool_lines.h"
#include "common/cleanup_registry.h"
#include "common/failure.h"
#include "common/printable_text.h"
#include "output/output_names.h"
#include "output/picture_metadata.h"
#include "run/clean_run.h"

namespace vasquil_cli {
namespace fs = std::filesystem;

namespace {

// One file of the batch, with the command line its own run gets.
struct BatchFile {
  CommandLine commandLine;
  bool picture = false;
  uint64_t bytes = 0;  // the memory its run keeps in flight, as far as known
};

// The output folder, made when missing (its parent must exist).
// Whether the output folder can take the cleaned files: a folder, or a name
// that nothing has yet.
std::optional<Failure> CheckFolder(const std::string& folder) {
  std::error_code failure;
  if (!fs::is_directory(folder, failure) && fs::exists(folder, failure)) {
    return BadCommandLine(Printable(folder) +
                          ": is no folder, so it cannot take the cleaned files");
  }
  return std::nullopt;
}

// Makes the output folder once there is a file to clean into it; `made`
// tells whether this run made it.
std::optional<Failure> MakeFolder(const std::string& folder, bool* made) {
  std::error_code failure;
  *made = false;
  if (fs::is_directory(folder, failure)) return std::nullopt;
  if (!fs::create_directory(folder, failure)) {
    return BadCommandLine(Printable(folder) + ": cannot make the output folder (" +
                          failure.message() + ")");
  }
  *made = true;
  return std::nullopt;
}

// While it lives, the signals that stop the program wait.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t stopping;
    sigemptyset(&stopping);
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&stopping, signal);
    pthread_sigmask(SIG_BLOCK, &stopping, &saved_);
  }
  ~SignalsHeld() { pthread_sigmask(SIG_SETMASK, &saved_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t saved_;
};

// Runs the file in a child process, which hands its count of blended
// pixels back through a pipe (`*countFrom`, its reading end), registered
// for a stop (`*signalSlot`); the pid, or -1
// when none could start.
pid_t StartRun(const BatchFile& file, const CleanOneFile& cleanOne, int* countFrom,
               int* signalSlot) {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return -1;
  std::fflush(nullptr);
  // Held until the child knows it is a batch's run, so that a stop
  // reaching it first does not speak for the batch.
  std::optional<SignalsHeld> held(std::in_place);
  const pid_t pid = fork();
  if (pid == 0) {
    ForgetAllChildren();
    LeaveStopLineToParent();
    held.reset();
    close(ends[0]);
    BlendedCount count;
    const int status = cleanOne(file.commandLine, &count);
    std::fflush(nullptr);
    // Far below the pipe's buffer: the write neither blocks nor splits. A
    // count that does not arrive leaves the file's line without its share.
    if (status == 0) {
      [[maybe_unused]] const ssize_t sent = write(ends[1], &count, sizeof count);
    }
    _exit(status);
  }
  // Registered before a stop can come, so that the stop ends it too.
  if (pid > 0) {
    const CommandLine& own = file.commandLine;
    *signalSlot = RegisterChild(pid, Printable(own.input) + " -> " + Printable(own.output));
  }
  held.reset();
  close(ends[1]);
  if (pid < 0) {
    close(ends[0]);
    return pid;
  }
  *countFrom = ends[0];
  return pid;
}

// What the run at `countFrom` counted, once it has ended; nothing when it
// wrote nothing.
std::optional<BlendedCount> ReadCount(int countFrom) {
  BlendedCount count;
  ssize_t got = 0;
  do {
    got = read(countFrom, &count, sizeof count);
  } while (got < 0 && errno == EINTR);
  close(countFrom);
  if (got != static_cast<ssize_t>(sizeof count)) return std::nullopt;
  return count;
}

}  // namespace

bool MayStartBeside(size_t running, unsigned atOnce, uint64_t bytes, uint64_t inFlight,
                    uint64_t budget) {
  if (running == 0) return true;
  return running < std::max(1u, atOnce) && inFlight <= budget && bytes <= budget - inFlight;
}

bool IsBatch(const CommandLine& commandLine) {
  if (!commandLine.outputDir.empty()) return true;
  if (commandLine.output.empty()) return false;
  std::error_code failure;
  return commandLine.output.back() == '/' || fs::is_directory(commandLine.output, failure) ||
         fs::is_directory(commandLine.input, failure);
}

std::vector<std::string> BatchInputs(const std::vector<std::string>& inputs,
                                     std::vector<std::string>* errors) {
  std::vector<std::string> files;
  for (const std::string& input : inputs) {
    std::error_code failure;
    if (!fs::is_directory(input, failure)) {
      files.push_back(input);
      continue;
    }
    std::vector<std::string> inFolder;
    fs::directory_iterator entry(input, failure), end;
    for (; !failure && entry != end; entry.increment(failure)) {
      const std::string name = entry->path().filename().string();
      std::error_code ignored;
      if (name.empty() || name[0] == '.' || !entry->is_regular_file(ignored)) continue;
      inFolder.push_back(entry->path().string());
    }
    if (failure) {
      errors->push_back(Printable(input) + ": cannot read the folder (" + failure.message() + ")");
      continue;
    }
    std::sort(inFolder.begin(), inFolder.end());
    files.insert(files.end(), inFolder.begin(), inFolder.end());
  }
  return files;
}

std::string BatchOutputName(const std::string& input, const std::string& folder,
                            const std::string& format) {
  fs::path name = fs::path(input).filename();
  if (!format.empty()) name.replace_extension("." + format);
  return (fs::path(folder) / name).string();
}

namespace {

// Every name settled, and every question asked, before any work starts: a
// file whose output cannot be written gets its line and counts in `failed`.
std::vector<BatchFile> PlanFiles(const CommandLine& commandLine,
                                 const std::vector<std::string>& inputs, const std::string& folder,
                                 int* failed) {
  std::vector<BatchFile> files;
  std::map<std::string, std::string> outputOf;  // output -> the input it is for
  for (const std::string& input : inputs) {
    BatchFile file{commandLine};
    CommandLine& own = file.commandLine;
    own.input = input;
    own.output = BatchOutputName(input, folder, commandLine.format);
    // Written as a picture, a file is one frame, whatever format it comes
    // in (a video refuses a picture's name), so it runs beside others.
    file.picture = IsPictureName(own.output);
    own.outputDir.clear();
    own.inputs = {input};
    own.describe = false;
    std::error_code unknown;
    std::string output = fs::weakly_canonical(own.output, unknown).string();
    if (output.empty()) output = own.output;
    std::optional<Failure> refused;
    if (const auto earlier = outputOf.find(output); earlier != outputOf.end()) {
      refused = Failed(Printable(own.output) + ": also the output of " +
                       Printable(earlier->second) + "; skipped " + Printable(input));
    } else if (auto refusal = InputOverwriteRefusal(own.output, input, commandLine.overwrite)) {
      refused = Failed(refusal->text);
    } else {
      refused = MayWrite(own.output, commandLine.overwrite);
    }
    if (refused) {
      Say(refused->text);
      ++*failed;
      continue;
    }
    own.overwrite = CommandLine::Overwrite::kYes;
    outputOf[output] = input;
    files.push_back(std::move(file));
  }
  return files;
}

// The files' runs, each in a process of its own, as many at once as the
// processors and the memory budget allow.
class BatchRuns {
 public:
  BatchRuns(const CleanOneFile& cleanOne, uint64_t budget) : cleanOne_(cleanOne), budget_(budget) {}

  // Starts `file` once `atOnce` runs or the budget leave room for it.
  void Start(const BatchFile& file, unsigned atOnce) {
    while (!MayStartBeside(running_.size(), atOnce, file.bytes, inFlight_, budget_)) WaitOne();
    int countFrom = -1, signalSlot = -1;
    const pid_t pid = StartRun(file, cleanOne_, &countFrom, &signalSlot);
    if (pid < 0) {
      Say(Printable(file.commandLine.input) + ": cannot start its run");
      ++failed_;
      return;
    }
    running_[pid] = Running{&file, signalSlot, countFrom};
    inFlight_ += file.bytes;
  }

  void WaitAll() {
    while (!running_.empty()) WaitOne();
  }
  int failed() const { return failed_; }
  // The files cleaned, and of them those with little blended.
  int cleaned() const { return cleaned_; }
  int blendedLittle() const { return blendedLittle_; }

 private:
  struct Running {
    const BatchFile* file;
    int signalSlot;
    int countFrom;  // the pipe its count comes through
  };

  // Waits for one run to end and says how it went. The run is reaped and
  // said with the stopping signals held off, so that a stop in between
  // either finds it still registered (and says its line itself) or finds
  // it said and counted.
  void WaitOne() {
    siginfo_t ended{};
    if (waitid(P_ALL, 0, &ended, WEXITED | WNOWAIT) != 0) return;
    const SignalsHeld held;
    int status = 0;
    const pid_t pid = waitpid(ended.si_pid, &status, 0);
    const auto found = running_.find(pid);
    if (found == running_.end()) return;
    ForgetChild(found->second.signalSlot);
    inFlight_ -= found->second.file->bytes;
    const CommandLine& done = found->second.file->commandLine;
    const std::optional<BlendedCount> count = ReadCount(found->second.countFrom);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
      std::string line = Printable(done.input) + " -> " + Printable(done.output);
      if (count && count->pixels > 0) line += ": " + BlendedShareText(*count);
      Say(line);
      CountOutputInPlace();
      ++cleaned_;
      if (count && BlendedLittle(*count)) ++blendedLittle_;
    } else {
      if (!WIFEXITED(status)) Say(Printable(done.input) + ": the run ended abnormally");
      ++failed_;
    }
    running_.erase(found);
  }

  const CleanOneFile& cleanOne_;
  const uint64_t budget_;
  uint64_t inFlight_ = 0;
  std::map<pid_t, Running> running_;
  int failed_ = 0;
  int cleaned_ = 0;
  int blendedLittle_ = 0;
};

}  // namespace

int RunBatch(const CommandLine& commandLine, const CleanOneFile& cleanOne,
             const std::string& littleBlendedHint) {
  const std::string folder =
      commandLine.outputDir.empty() ? commandLine.output : commandLine.outputDir;
  if (!commandLine.sideBySide.empty()) {
    Say("--side-by-side goes with one INPUT and one OUTPUT, not with an output folder");
    return kBadCommandLine;
  }
  if (auto failure = CheckFolder(folder)) {
    Say(failure->text);
    return failure->status;
  }
  std::vector<std::string> unread;
  const std::vector<std::string> inputs = BatchInputs(commandLine.inputs, &unread);
  for (const std::string& line : unread) Say(line);
  if (inputs.empty()) {
    if (unread.empty()) Say("no INPUT file in " + Printable(commandLine.inputs.front()));
    return kFailed;
  }
  int failed = static_cast<int>(unread.size());
  std::vector<BatchFile> files = PlanFiles(commandLine, inputs, folder, &failed);
  // A run that cleans nothing makes no folder.
  bool madeFolder = false;
  if (!files.empty()) {
    if (auto failure = MakeFolder(folder, &madeFolder)) {
      Say(failure->text);
      return failure->status;
    }
  }

  // Pictures several at once, one job each, by default no more than a
  // quarter of the memory holds (a picture of a size not known runs alone);
  // videos alone, with every job.
  const unsigned atOnce = commandLine.jobs != 0 ? commandLine.jobs : UsableProcessors();
  const uint64_t memory = commandLine.jobs != 0 ? 0 : UsableMemory();
  const uint64_t budget = memory == 0 ? UINT64_MAX : memory / 4;
  for (BatchFile& file : files) {
    int width = 0, height = 0;
    if (!file.picture || budget == UINT64_MAX) continue;
    // A file that cannot be read twice (a pipe) is read by its run alone.
    std::error_code unknown;
    file.bytes = fs::is_regular_file(file.commandLine.input, unknown) &&
                         PictureSize(file.commandLine.input, &width, &height)
                     ? BytesPerJob(width, height, false)
                     : budget;
  }
  BatchRuns runs(cleanOne, budget);
  for (const bool pictures : {true, false}) {
    for (BatchFile& file : files) {
      if (file.picture != pictures) continue;
      if (pictures) file.commandLine.jobs = 1;
      runs.Start(file, pictures ? atOnce : 1u);
    }
    runs.WaitAll();
  }
  if (runs.blendedLittle() > 0 && !littleBlendedHint.empty()) {
    Say(std::to_string(runs.blendedLittle()) + " of " + std::to_string(runs.cleaned()) +
        (runs.cleaned() == 1 ? " file" : " files") + " under 1 % blended; " + littleBlendedHint);
  }
  // Nor does a run whose every file failed leave the folder it made.
  if (madeFolder) {
    std::error_code notEmpty;
    fs::remove(folder, notEmpty);
  }
  return failed + runs.failed() > 0 ? kFailed : 0;
}

}  // namespace vasquil_cli
