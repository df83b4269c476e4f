// The vasquil program of this build, run as a user runs it on files made
// here with ffmpeg, and what it should give, worked out through our own
// host library.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vasquil_test {

struct ProgramRun {
  int status = -1;
  std::string output;
  std::string errors;
  long peakResidentBytes = 0;
  int endingSignal = 0;  // 0 when the program exited
};

// Runs `program` with these arguments (its name comes first by itself);
// `environment`, when given, is its whole environment.
ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const std::vector<std::string>* environment = nullptr);
// The program of this build, in the build folder.
ProgramRun RunVasquil(const std::vector<std::string>& arguments,
                      const std::vector<std::string>* environment = nullptr);
// The program with its standard streams on a terminal of its own; returns
// what the terminal showed. `typed` is what the user types once it starts.
ProgramRun RunVasquilOnTerminal(const std::vector<std::string>& arguments,
                                const std::string& typed = "");

// ffmpeg (or ffprobe) with these arguments; fails the test when it fails.
// Returns its standard output. `input` goes to its standard input.
std::string Ffmpeg(const std::vector<std::string>& arguments, const std::string& input = "");
// What ffprobe shows of `path`'s `entries` (its -show_entries), in the
// output format `format` (its -of).
std::string Probe(const std::string& path, const std::string& entries,
                  const std::string& format = "csv=p=0");

// The value Exiv2's own program reads for one key of `path`; empty when
// the file has none.
std::string Exiv2Value(const std::string& path, const std::string& key);

// A fresh, empty folder for one test's files, under the build tree.
std::string FreshFolder(const std::string& name);
// The files in a folder, by name, hidden ones included.
std::vector<std::string> FilesIn(const std::string& folder);
void WriteBytes(const std::string& path, const std::string& bytes);
std::string ReadBytes(const std::string& path);

// Rows top first, 4 bytes a pixel: blue, green, red, alpha.
struct TestPicture {
  int32_t width = 0;
  int32_t height = 0;
  std::string bgra;
};

// Smooth gradients with noise; opaque unless `withAlpha`.
TestPicture NoisyTestPicture(int32_t width, int32_t height, bool withAlpha, uint64_t seed);

// `frames` copies of the picture's raw frame fed to ffmpeg, which reads them
// with `inputOptions` and writes `path` with `outputArguments`.
void EncodeRawFrames(const TestPicture& picture, const std::vector<std::string>& inputOptions,
                     int frames, const std::vector<std::string>& outputArguments,
                     const std::string& path);

// A clip that ffmpeg makes of its test sources: `seconds` of a 48x32
// testsrc2 picture at 25 frames a second, a sine tone of each frequency in
// `tones`, and the files `inputs` name (subtitles, an ffmetadata file of
// chapters), every stream mapped in that order; `chapters`, when given, is
// the input (from 0) whose chapters the clip gets. `codecs` are ffmpeg's
// output options (-c:v libx264, ...).
void WriteClip(const std::string& path, int seconds, const std::vector<int>& tones,
               const std::vector<std::string>& inputs, const std::vector<std::string>& codecs,
               int chapters = -1);

// Writes the picture with ffmpeg into `path`, in `pixelFormat` (by the
// name's extension, or with the extra arguments given).
void WritePictureFile(const std::string& path, const TestPicture& picture,
                      const std::string& pixelFormat, const std::vector<std::string>& extra = {});

// Every frame of a file as ffmpeg decodes it to blue, green, red, alpha.
std::vector<std::string> DecodedFrames(const std::string& path, int32_t width, int32_t height);

// What the host gives for a picture under the settings that the module's
// Config(threshold, spacing) sets: rows turned into a bottom-up frame of
// pixel words, cleaned by a new instance, and turned back, with the source's
// alpha where the filter blended.
TestPicture CleanedByHost(const TestPicture& source, int32_t threshold, int32_t spacing);

// Runs a system command; false when it fails.
bool System(const std::vector<std::string>& arguments);

// A folder on a small file system of its own (a tmpfs of `size`, such as
// "96k"), unmounted at the end; mounting needs root.
class SmallMount {
 public:
  SmallMount(const std::string& folder, const std::string& size);
  ~SmallMount();
  SmallMount(const SmallMount&) = delete;
  SmallMount& operator=(const SmallMount&) = delete;
  bool mounted() const { return mounted_; }
  bool MakeReadOnly();

 private:
  std::string folder_;
  bool mounted_ = false;
};

}  // namespace vasquil_test
