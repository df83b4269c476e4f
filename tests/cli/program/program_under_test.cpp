/*
 * Starts commands as child processes and hands their output, errors and exit status back to the
 * tests, and makes and reads the media files those commands work on. Nearly everything that runs a
 * tool goes through Ffmpeg(), which fails the current test when the tool fails; RunProgram()
 * instead returns the status for the test to judge. Pictures travel as TestPicture bytes:
 * NoisyTestPicture() makes them, EncodeRawFrames() feeds them to ffmpeg, DecodedFrames() reads
 * files back in the same layout, and CleanedByHost() works out the expected result in it, so the
 * tests can compare plain strings.
 */
#include "program_under_test.h"

#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "child_process.h"
#include "support/module_under_test.h"
#include "support/synthetic_frames.h"

namespace vasquil_test {
namespace fs = std::filesystem;

// A command that cannot be started and one that exits with another status than 0 both give false,
// with no test failure, so the caller decides what that means.
bool System(const std::vector<std::string>& arguments) {
  vasquil_cli::ChildProcess::StartFailure failure;
  std::string error;
  auto child = vasquil_cli::ChildProcess::Start(arguments, {}, &failure, &error);
  return child && child->Wait() == 0;
}

SmallMount::SmallMount(const std::string& folder, const std::string& size) : folder_(folder) {
  // The folder must exist already, as mount does not create it. A refused mount leaves mounted_
  // false, and the destructor then unmounts nothing.
  mounted_ = System({"mount", "-t", "tmpfs", "-o", "size=" + size, "tmpfs", folder});
}

SmallMount::~SmallMount() {
  if (mounted_) System({"umount", folder_});
}

bool SmallMount::MakeReadOnly() {
  // A remount keeps the files already on the tmpfs, so a test can write its earlier outputs first
  // and lock them afterwards.
  return System({"mount", "-o", "remount,ro", folder_});
}

ProgramRun RunVasquil(const std::vector<std::string>& arguments,
                      const std::vector<std::string>* environment) {
  return RunProgram(VASQUIL_PROGRAM_PATH, arguments, environment);
}

ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const std::vector<std::string>* environment) {
  std::vector<std::string> command = {program};
  command.insert(command.end(), arguments.begin(), arguments.end());
  vasquil_cli::ChildProcess::StartFailure failure;
  std::string error;
  auto child = vasquil_cli::ChildProcess::Start(command, {.readOutput = true}, &failure, &error,
                                                environment);
  ProgramRun run;
  // The run returned here keeps its default status of -1, which no normal exit gives.
  if (!child) {
    ADD_FAILURE() << "cannot run " << command[0] << ": " << error;
    return run;
  }
  // Output is read to its end before waiting; the other way round, a child that fills the pipe
  // would block and Wait() would not return.
  run.output = child->ReadAll();
  run.status = child->Wait();
  run.errors = child->errorOutput();
  run.peakResidentBytes = child->peakResidentBytes();
  run.endingSignal = child->endingSignal();
  return run;
}

ProgramRun RunVasquilOnTerminal(const std::vector<std::string>& arguments,
                                const std::string& typed) {
  std::vector<std::string> command = {VASQUIL_PROGRAM_PATH};
  command.insert(command.end(), arguments.begin(), arguments.end());
  // execv wants a null-ended array of writable pointers. They point into the strings of `command`,
  // which must not change from here on; building them before the fork leaves the child nothing to
  // do but execv.
  std::vector<char*> argv;
  for (std::string& argument : command) argv.push_back(argument.data());
  argv.push_back(nullptr);
  ProgramRun run;
  int terminal = -1;
  const pid_t pid = forkpty(&terminal, nullptr, nullptr, nullptr);
  if (pid < 0) {
    ADD_FAILURE() << "no terminal to run on";
    return run;
  }
  if (pid == 0) {
    execv(argv[0], argv.data());
    // Reached only when execv fails. _exit skips the exit handlers and buffered output the child
    // inherited from the test process; 127 is the status a shell gives for a command it cannot
    // run.
    _exit(127);
  }
  // The terminal keeps what is typed until the program reads it (and shows
  // it, as a terminal does).
  if (!typed.empty() &&
      write(terminal, typed.data(), typed.size()) != static_cast<ssize_t>(typed.size())) {
    ADD_FAILURE() << "cannot type on the terminal";
  }
  char buffer[4096];
  for (;;) {
    const ssize_t got = read(terminal, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;  // EIO once the program has closed its side
    // A terminal merges standard output and standard error, so everything shown lands in `errors`
    // and `output` stays empty.
    run.errors.append(buffer, static_cast<size_t>(got));
  }
  close(terminal);
  int status = 0;
  waitpid(pid, &status, 0);
  // A program ended by a signal gives -1 here, and endingSignal is not filled in on this path.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

std::string Exiv2Value(const std::string& path, const std::string& key) {
  // Ffmpeg() runs whatever program its first argument names; only "ffmpeg" itself gets extra
  // options.
  std::string value = Ffmpeg({"exiv2", "-q", "-K", key, "-Pv", path});
  while (!value.empty() && (value.back() == '\n' || value.back() == ' ')) value.pop_back();
  return value;
}

std::string Probe(const std::string& path, const std::string& entries, const std::string& format) {
  return Ffmpeg({"ffprobe", "-v", "error", "-show_entries", entries, "-of", format, path});
}

std::string Ffmpeg(const std::vector<std::string>& arguments, const std::string& input) {
  std::vector<std::string> command = arguments;
  // The options go right after the program name, ahead of the inputs. Without -y, ffmpeg would
  // refuse or ask when a file exists, as when one test writes the same path again.
  if (command[0] == "ffmpeg") command.insert(command.begin() + 1, {"-v", "error", "-y"});
  vasquil_cli::ChildProcess::StartFailure failure;
  std::string error;
  auto child = vasquil_cli::ChildProcess::Start(
      command, {.feedInput = !input.empty(), .readOutput = true}, &failure, &error);
  if (!child) {
    ADD_FAILURE() << error;
    return "";
  }
  // Input is written on a thread of its own while this one reads. With both on one thread, ffmpeg
  // could block on a full output pipe while we block on its full input pipe.
  std::thread feeder;
  if (!input.empty()) {
    feeder = std::thread([&] {
      child->WriteAll(input.data(), input.size());
      // Closing the pipe is what tells ffmpeg that the raw input has ended.
      child->CloseInput();
    });
  }
  std::string output = child->ReadAll();
  if (feeder.joinable()) feeder.join();
  const int status = child->Wait();
  std::string shown;
  for (const std::string& argument : command) shown += argument + " ";
  // This does not stop the test: the caller still gets whatever output was read.
  EXPECT_EQ(status, 0) << shown << "\n" << child->errorOutput();
  return output;
}

std::string FreshFolder(const std::string& name) {
  const fs::path folder = fs::path(VASQUIL_TEST_FILES) / name;
  // Removes what an earlier run left, so two tests that may run at once need different names.
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder.string();
}

std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  // A directory is listed in no fixed order; sorting lets tests compare two listings with ==.
  std::sort(names.begin(), names.end());
  return names;
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  // The unnamed stream closes at the end of this statement, so the bytes are in the file on
  // return. Earlier contents are replaced.
  std::ofstream(path, std::ios::binary) << bytes;
}

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string ReadBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

TestPicture NoisyTestPicture(int32_t width, int32_t height, bool withAlpha, uint64_t seed) {
  const auto words = NoisyPicture(width, height, 40, seed);
  TestPicture picture{width, height, {}};
  for (uint32_t word : words) {
    // The lowest byte is blue: the word 0x11223344 becomes 44 33 22 11 with alpha, and 44 33 22 FF
    // without.
    for (int shift : {0, 8, 16}) picture.bgra.push_back(static_cast<char>(word >> shift));
    picture.bgra.push_back(withAlpha ? static_cast<char>(word >> 24) : static_cast<char>(255));
  }
  return picture;
}

void EncodeRawFrames(const TestPicture& picture, const std::vector<std::string>& inputOptions,
                     int frames, const std::vector<std::string>& outputArguments,
                     const std::string& path) {
  std::vector<std::string> command = {
      "ffmpeg",
      "-f",
      "rawvideo",
      "-pix_fmt",
      "bgra",
      "-s",
      std::to_string(picture.width) + "x" + std::to_string(picture.height)};
  // Options placed before -i apply to the raw input, those after it to the output.
  command.insert(command.end(), inputOptions.begin(), inputOptions.end());
  command.insert(command.end(), {"-i", "pipe:0"});
  command.insert(command.end(), outputArguments.begin(), outputArguments.end());
  command.push_back(path);
  std::string raw;
  for (int i = 0; i < frames; ++i) raw += picture.bgra;
  Ffmpeg(command, raw);
}

void WriteClip(const std::string& path, int seconds, const std::vector<int>& tones,
               const std::vector<std::string>& inputs, const std::vector<std::string>& codecs,
               int chapters) {
  const std::string lasting = ":duration=" + std::to_string(seconds);
  std::vector<std::string> arguments = {"ffmpeg", "-f", "lavfi", "-i",
                                        "testsrc2=size=48x32:rate=25" + lasting};
  for (const int tone : tones) {
    arguments.insert(arguments.end(),
                     {"-f", "lavfi", "-i", "sine=frequency=" + std::to_string(tone) + lasting});
  }
  for (const std::string& input : inputs) arguments.insert(arguments.end(), {"-i", input});
  // Inputs are numbered picture, tones, files. Two tones and one file make four inputs, mapped 0
  // to 3. With no tones, one file and chapters = 1, only input 0 is mapped and input 1 gives just
  // its chapters; the default -1 matches no input.
  const size_t streams = 1 + tones.size() + inputs.size();
  for (size_t i = 0; i < streams; ++i) {
    if (static_cast<int>(i) != chapters)
      arguments.insert(arguments.end(), {"-map", std::to_string(i)});
  }
  if (chapters >= 0) arguments.insert(arguments.end(), {"-map_chapters", std::to_string(chapters)});
  arguments.insert(arguments.end(), codecs.begin(), codecs.end());
  arguments.push_back(path);
  Ffmpeg(arguments);
}

void WritePictureFile(const std::string& path, const TestPicture& picture,
                      const std::string& pixelFormat, const std::vector<std::string>& extra) {
  std::vector<std::string> output = {"-frames:v", "1", "-pix_fmt", pixelFormat};
  output.insert(output.end(), extra.begin(), extra.end());
  EncodeRawFrames(picture, {}, 1, output, path);
}

std::vector<std::string> DecodedFrames(const std::string& path, int32_t width, int32_t height) {
  const std::string bytes =
      Ffmpeg({"ffmpeg", "-i", path, "-f", "rawvideo", "-pix_fmt", "bgra", "pipe:1"});
  const size_t frameBytes = size_t{4} * size_t(width) * size_t(height);
  // A size that is no whole number of frames means wrong dimensions or format. A 37x23 frame takes
  // 4 * 37 * 23 = 3404 bytes; the loop below drops an incomplete tail.
  EXPECT_EQ(bytes.size() % frameBytes, 0u) << path;
  std::vector<std::string> frames;
  for (size_t at = 0; at + frameBytes <= bytes.size(); at += frameBytes) {
    frames.push_back(bytes.substr(at, frameBytes));
  }
  return frames;
}

TestPicture CleanedByHost(const TestPicture& source, int32_t threshold, int32_t spacing) {
  // This instance only turns the Config arguments into settings; CleanThroughHost() does the
  // cleaning with them.
  vhost::FilterInstance configured(ModuleUnderTest());
  std::string error;
  EXPECT_TRUE(configured.CallScriptMethod("Config", {threshold, spacing}, &error)) << error;

  const int32_t w = source.width, h = source.height;
  auto byteAt = [&](int32_t row, int32_t column, int b) {
    return static_cast<uint8_t>(source.bgra[(static_cast<size_t>(row) * w + column) * 4 + b]);
  };
  // Frame row r is the picture's row h - 1 - r.
  std::vector<uint32_t> frame(static_cast<size_t>(w) * h);
  for (int32_t r = 0; r < h; ++r) {
    for (int32_t k = 0; k < w; ++k) {
      const int32_t row = h - 1 - r;
      // Alpha is widened to uint32_t first, because a byte of 128 or more shifted by 24 does not
      // fit in an int.
      frame[static_cast<size_t>(r) * w + k] = byteAt(row, k, 0) | byteAt(row, k, 1) << 8 |
                                              byteAt(row, k, 2) << 16 |
                                              uint32_t{byteAt(row, k, 3)} << 24;
    }
  }
  const auto cleaned = CleanThroughHost(frame, w, h, configured.settings());
  // The result starts as a copy and only blue, green and red are written over it, so the fourth
  // byte stays the source's alpha.
  TestPicture result = source;
  for (int32_t r = 0; r < h; ++r) {
    for (int32_t k = 0; k < w; ++k) {
      const uint32_t word = cleaned[static_cast<size_t>(r) * w + k];
      char* to = &result.bgra[(static_cast<size_t>(h - 1 - r) * w + k) * 4];
      to[0] = static_cast<char>(word);
      to[1] = static_cast<char>(word >> 8);
      to[2] = static_cast<char>(word >> 16);
    }
  }
  return result;
}

}  // namespace vasquil_test
