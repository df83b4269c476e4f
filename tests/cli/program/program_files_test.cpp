// The program on many files and on files that exist already: an output
// folder, the overwrite rules, and the streams a container cannot hold.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <thread>

#include "child_process.h"
#include "program_under_test.h"

namespace {

namespace fs = std::filesystem;
using vasquil_test::DecodedFrames;
using vasquil_test::Ffmpeg;
using vasquil_test::FilesIn;
using vasquil_test::FreshFolder;
using vasquil_test::NoisyTestPicture;
using vasquil_test::ReadBytes;
using vasquil_test::RunVasquil;
using vasquil_test::RunVasquilOnTerminal;
using vasquil_test::WriteBytes;
using vasquil_test::WritePictureFile;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t at = 0; at < text.size();) {
    const size_t end = text.find('\n', at);
    lines.push_back(text.substr(at, end - at));
    at = end == std::string::npos ? text.size() : end + 1;
  }
  std::sort(lines.begin(), lines.end());
  return lines;
}

// The lines of a batch with each file's share of pixels blended cut off
// (checked to be there), and without the closing threshold hint.
std::vector<std::string> LinesWithoutShares(const std::string& text) {
  std::vector<std::string> lines;
  for (std::string line : Lines(text)) {
    if (line.find(" files under 1 % blended; ") != std::string::npos ||
        line.find(" file under 1 % blended; ") != std::string::npos) {
      continue;
    }
    const size_t share = line.rfind(": ");
    if (line.find(" -> ") != std::string::npos && share != std::string::npos) {
      EXPECT_TRUE(line.ends_with(" % of pixels blended")) << line;
      line.resize(share);
    }
    lines.push_back(line);
  }
  return lines;
}

// A folder of photos and a clip with one damaged photo among them: the
// others are cleaned into the output folder under their own names, exactly
// as one run each cleans them, with a line a file and status 1 at the end.
TEST(ProgramFiles, AFolderIsCleanedIntoAnotherWhenOneFileFails) {
  const std::string folder = FreshFolder("batch");
  const std::string photos = folder + "/photos", cleaned = folder + "/cleaned";
  fs::create_directories(photos + "/nested");
  WritePictureFile(photos + "/a.png", NoisyTestPicture(30, 20, false, 1), "rgb24");
  WritePictureFile(photos + "/b.jpg", NoisyTestPicture(32, 16, false, 2), "yuvj420p");
  WritePictureFile(photos + "/c.tif", NoisyTestPicture(17, 9, false, 3), "rgb24");
  WritePictureFile(photos + "/nested/skipped.png", NoisyTestPicture(8, 8, false, 4), "rgb24");
  Ffmpeg({"ffmpeg", "-f", "lavfi", "-i", "testsrc2=size=48x32:rate=10:duration=1", "-c:v", "ffv1",
          photos + "/clip.mkv"});
  const std::string jpeg = ReadBytes(photos + "/b.jpg");
  WriteBytes(photos + "/damaged.jpg", jpeg.substr(0, jpeg.size() / 2));

  for (const char* jobs : {"1", "3"}) {
    SCOPED_TRACE(std::string("--jobs ") + jobs);
    fs::remove_all(cleaned);
    const auto run = RunVasquil({photos, cleaned, "--threshold", "950", "--jobs", jobs});
    EXPECT_EQ(run.status, 1) << run.errors;
    const std::vector<std::string> expected = {
        "vasquil: " + photos + "/a.png -> " + cleaned + "/a.png",
        "vasquil: " + photos + "/b.jpg -> " + cleaned + "/b.jpg",
        "vasquil: " + photos + "/c.tif -> " + cleaned + "/c.tif",
        "vasquil: " + photos + "/clip.mkv -> " + cleaned + "/clip.mkv",
        "vasquil: " + photos + "/damaged.jpg: damaged or cut short",
    };
    EXPECT_EQ(LinesWithoutShares(run.errors), expected);
    EXPECT_EQ(FilesIn(cleaned), (std::vector<std::string>{"a.png", "b.jpg", "c.tif", "clip.mkv"}));
  }
  // Each output is the one a run of its own writes.
  for (const char* name : {"a.png", "c.tif", "clip.mkv"}) {
    const std::string alone = folder + "/alone-" + name;
    ASSERT_EQ(RunVasquil({photos + "/" + name, alone, "--threshold", "950"}).status, 0);
    EXPECT_EQ(DecodedFrames(cleaned + "/" + name, 1, 1), DecodedFrames(alone, 1, 1)) << name;
  }

  // Named files into --output-dir, as another format; an existing output
  // keeps the rule of a single run.
  const std::string pngs = folder + "/pngs";
  auto run =
      RunVasquil({photos + "/b.jpg", photos + "/c.tif", "--output-dir", pngs, "--format", "png"});
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(FilesIn(pngs), (std::vector<std::string>{"b.png", "c.png"}));
  run = RunVasquil({photos + "/b.jpg", photos + "/c.tif", pngs + "/", "--format", ".png"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(Lines(run.errors), (std::vector<std::string>{
                                   "vasquil: " + pngs +
                                       "/b.png: already exists; give -y to overwrite it or -n to "
                                       "keep it",
                                   "vasquil: " + pngs +
                                       "/c.png: already exists; give -y to overwrite it or -n to "
                                       "keep it"}));
  // Two inputs for one output name: the second is not written over the first.
  run = RunVasquil(
      {photos + "/b.jpg", pngs + "/b.png", "--output-dir", folder + "/twice", "--format", "png"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(LinesWithoutShares(run.errors),
            (std::vector<std::string>{"vasquil: " + photos + "/b.jpg -> " + folder + "/twice/b.png",
                                      "vasquil: " + folder + "/twice/b.png: also the output of " +
                                          photos + "/b.jpg; skipped " + pngs + "/b.png"}));
}

// In a batch, an input that is no picture or video is named as such,
// whatever output name it would get; only a real video whose name no
// container knows is blamed on its output's name.
TEST(ProgramFiles, ABatchNamesTheInputThatIsNoMedia) {
  const std::string folder = FreshFolder("batch-no-media");
  const std::string in = folder + "/in", out = folder + "/out";
  fs::create_directories(in);
  Ffmpeg({"ffmpeg", "-f", "lavfi", "-i", "testsrc2=size=32x24:rate=5:duration=1", "-c:v", "ffv1",
          "-f", "matroska", in + "/clip.weird"});
  struct Case {
    std::string name;
    std::string bytes;  // empty: the clip above
    std::string format;
    std::string says;
  };
  const Case cases[] = {
      {"notes.txt", "these are notes\n", "", in + "/notes.txt: not a picture or video"},
      {"notes.txt", "these are notes\n", "mkv", in + "/notes.txt: not a picture or video"},
      {"notes.txt", "these are notes\n", "png", in + "/notes.txt: not a picture or video"},
      {"README", "no extension at all\n", "", in + "/README: not a picture or video"},
      {"empty.mp4", "", "", in + "/empty.mp4: "},
      {"clip.weird", "", "", out + "/clip.weird: no container is known for this name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + " --format " + c.format);
    if (!c.bytes.empty() || c.name == "empty.mp4") WriteBytes(in + "/" + c.name, c.bytes);
    std::vector<std::string> arguments = {in + "/" + c.name, "--output-dir", out};
    if (!c.format.empty()) arguments.insert(arguments.end(), {"--format", c.format});
    fs::remove_all(out);
    const auto run = RunVasquil(arguments);
    EXPECT_EQ(run.status, 1) << run.errors;
    EXPECT_EQ(run.errors.rfind("vasquil: " + c.says, 0), 0u) << run.errors;
    EXPECT_EQ(Lines(run.errors).size(), 1u) << run.errors;
    // Nothing made: not even the output folder, which no file went into.
    EXPECT_FALSE(fs::exists(out));
  }
}

// An existing output as ffmpeg treats it: -y replaces it, -n keeps it, a
// terminal asks, and without a terminal the run is refused with a line that
// names -y. OUTPUT = INPUT needs -y.
TEST(ProgramFiles, AnExistingOutputIsReplacedOnlyWhenTheUserSaysSo) {
  const std::string folder = FreshFolder("overwrite");
  const std::string in = folder + "/in.png", out = folder + "/out.png";
  WritePictureFile(in, NoisyTestPicture(12, 10, false, 5), "rgb24");
  const std::string earlier = "the output of an earlier run";
  struct Case {
    std::vector<std::string> options;
    bool onTerminal;
    std::string typed;
    int status;
    bool replaced;
    std::string says;
  };
  const Case cases[] = {
      {{},
       false,
       "",
       1,
       false,
       "out.png: already exists; give -y to overwrite it or -n to keep it"},
      {{"-n"}, false, "", 1, false, "out.png: already exists; not overwritten (-n)"},
      {{"--no-overwrite"}, true, "y\n", 1, false, "not overwritten (-n)"},
      {{"-y"}, false, "", 0, true, ""},
      {{"--overwrite"}, true, "", 0, true, ""},
      {{}, true, "y\n", 0, true, "File '" + out + "' already exists. Overwrite? [y/N] "},
      {{}, true, "n\n", 1, false, "out.png: already exists; not overwritten"},
      {{}, true, "\n", 1, false, "out.png: already exists; not overwritten"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says + (c.onTerminal ? " on a terminal, typed " + c.typed : ""));
    WriteBytes(out, earlier);
    std::vector<std::string> arguments = {in, out};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const auto run =
        c.onTerminal ? RunVasquilOnTerminal(arguments, c.typed) : RunVasquil(arguments);
    EXPECT_EQ(run.status, c.status) << run.errors;
    EXPECT_NE(run.errors.find(c.says), std::string::npos) << run.errors;
    EXPECT_EQ(ReadBytes(out) != earlier, c.replaced);
    EXPECT_EQ(FilesIn(folder), (std::vector<std::string>{"in.png", "out.png"}));
  }
  const std::string before = ReadBytes(in);
  auto run = RunVasquil({in, in});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.errors, "vasquil: " + in + ": is the INPUT file; give -y to replace it\n");
  EXPECT_EQ(ReadBytes(in), before);
  run = RunVasquil({in, folder + "/./in.png", "-y", "--threshold", "950"});
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_NE(ReadBytes(in), before);
}

// ffprobe's lines with the entries' names, as the tests below compare them.
std::string Probe(const std::string& path, const std::string& entries) {
  return vasquil_test::Probe(path, entries, "compact");
}

// An MP4's chapters live in a text track that MKV cannot hold: the track is
// left out with one line, the chapters come through as MKV chapters. A font
// attached to an MKV comes through byte for byte; MP4 cannot hold it, and
// the line says so.
TEST(ProgramFiles, ChaptersAndAttachedFontsComeThrough) {
  const std::string folder = FreshFolder("streams");
  WriteBytes(folder + "/chapters.txt",
             ";FFMETADATA1\n[CHAPTER]\nTIMEBASE=1/1000\nSTART=0\nEND=1200\ntitle=Opening\n"
             "[CHAPTER]\nTIMEBASE=1/1000\nSTART=1200\nEND=2000\ntitle=Harbour\n");
  Ffmpeg({"ffmpeg",
          "-f",
          "lavfi",
          "-i",
          "testsrc2=size=64x48:rate=10:duration=2",
          "-f",
          "lavfi",
          "-i",
          "sine=duration=2",
          "-i",
          folder + "/chapters.txt",
          "-map",
          "0",
          "-map",
          "1",
          "-map_chapters",
          "2",
          "-c:v",
          "libx264",
          "-c:a",
          "aac",
          folder + "/film.mp4"});
  ASSERT_NE(Probe(folder + "/film.mp4", "stream=codec_name").find("bin_data"), std::string::npos)
      << "ffmpeg wrote the chapters as a text track";
  auto run = RunVasquil({folder + "/film.mp4", folder + "/film.mkv"});
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.errors, "vasquil: " + folder +
                            "/film.mkv: MKV cannot hold the bin_data data of stream 2; left out\n");
  const std::string chapters = "chapter=start_time,end_time:chapter_tags=title";
  EXPECT_EQ(Probe(folder + "/film.mkv", chapters), Probe(folder + "/film.mp4", chapters));
  EXPECT_NE(Probe(folder + "/film.mkv", chapters).find("title=Harbour"), std::string::npos);
  EXPECT_EQ(Probe(folder + "/film.mkv", "stream=codec_type"),
            "stream|codec_type=video\nstream|codec_type=audio\n");

  const std::string font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  Ffmpeg({"ffmpeg", "-f", "lavfi", "-i", "testsrc2=size=64x48:rate=10:duration=1", "-c:v",
          "libx264", "-attach", font, "-metadata:s:t", "mimetype=application/x-truetype-font",
          folder + "/subtitled.mkv"});
  run = RunVasquil({folder + "/subtitled.mkv", folder + "/cleaned.mkv"});
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.errors, "");
  EXPECT_EQ(Probe(folder + "/cleaned.mkv", "stream=codec_name:stream_tags=filename,mimetype"),
            "stream|codec_name=h264\nstream|codec_name=ttf|tag:filename=DejaVuSans.ttf|"
            "tag:mimetype=application/x-truetype-font\n");
  // ffmpeg ends with an error when it has no output; the font is written first.
  vasquil_test::RunProgram("ffmpeg", {"-v", "quiet", "-dump_attachment:t:0", folder + "/font.ttf",
                                      "-i", folder + "/cleaned.mkv"});
  EXPECT_EQ(ReadBytes(folder + "/font.ttf"), ReadBytes(font));
  run = RunVasquil({folder + "/subtitled.mkv", folder + "/cleaned.mp4"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.errors, "vasquil: " + folder +
                            "/cleaned.mp4: MP4 cannot hold the ttf attachment of stream 1; use "
                            ".mkv\n");
}

}  // namespace

namespace {

// The video packets' times, in order, as ffprobe reads them.
std::vector<double> PacketTimes(const std::string& path, const std::string& stream) {
  const std::string text = Ffmpeg({"ffprobe", "-v", "error", "-select_streams", stream,
                                   "-show_entries", "packet=pts_time", "-of", "csv=p=0", path});
  std::vector<double> times;
  for (const std::string& line : Lines(text)) {
    if (!line.empty()) times.push_back(std::stod(line));
  }
  std::sort(times.begin(), times.end());
  return times;
}

// A part of a video: the frames of that span, the very frames a whole run
// cleans, starting at time 0, and the sound cut to the same span.
TEST(ProgramFiles, StartAndDurationCleanOnlyThatPart) {
  const std::string folder = FreshFolder("part");
  const std::string in = folder + "/in.mkv";
  // A key frame every 10 frames, so that most starts fall between two.
  Ffmpeg({"ffmpeg", "-f", "lavfi", "-i", "testsrc2=size=48x32:rate=25:duration=4", "-f", "lavfi",
          "-i", "sine=duration=4", "-c:v", "libx264", "-g", "10", "-bf", "2", "-c:a", "pcm_s16le",
          in});
  const std::string whole = folder + "/whole.mkv";
  ASSERT_EQ(RunVasquil({in, whole, "--video-codec", "ffv1"}).status, 0);
  const auto wholeFrames = DecodedFrames(whole, 48, 32);
  ASSERT_EQ(wholeFrames.size(), 100u);
  struct Case {
    std::vector<std::string> options;
    size_t first, count;  // frames of the whole run
    double soundEnd;      // the sound ends within a packet of this
  };
  const Case cases[] = {
      {{"--start", "1", "--duration", "2"}, 25, 50, 2.0},
      {{"--start", "00:00:01.44", "--frames", "7"}, 36, 7, 0.28},
      {{"--start", "0:2.5"}, 63, 37, 1.5},
      {{"--duration", "0.4"}, 0, 10, 0.4},
      {{"--frames", "3", "--duration", "1"}, 0, 3, 0.12},
      {{"--start", "3.9", "--duration", "5"}, 98, 2, 0.1},
      // The longest time there is: the sums with it are held at their end.
      {{"--duration", "9223372036854.775807"}, 0, 100, 4.0},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& option : c.options) shown += option + " ";
    SCOPED_TRACE(shown);
    const std::string out = folder + "/part.mkv";
    std::vector<std::string> arguments = {in, out, "-y", "--video-codec", "ffv1"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const auto run = RunVasquil(arguments);
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.errors, "");
    const auto frames = DecodedFrames(out, 48, 32);
    ASSERT_EQ(frames.size(), c.count);
    for (size_t i = 0; i < c.count; ++i) {
      EXPECT_TRUE(frames[i] == wholeFrames[c.first + i]) << "frame " << i;
    }
    const auto times = PacketTimes(out, "v");
    ASSERT_EQ(times.size(), c.count);
    EXPECT_NEAR(times.front(), 0.0, 0.025);
    EXPECT_NEAR(times.back(), double(c.count - 1) * 0.04 + times.front(), 0.001);
    const auto sound = PacketTimes(out, "a");
    ASSERT_FALSE(sound.empty());
    EXPECT_GE(sound.front(), 0.0);
    EXPECT_LT(sound.front(), 0.05);
    EXPECT_LT(sound.back(), c.soundEnd);
    EXPECT_GT(sound.back(), c.soundEnd - 0.1);
  }
  // A subtitle still showing at --start is kept for what is left of it; one
  // that starts at the end of the part is not.
  WriteBytes(folder + "/lines.srt",
             "1\n00:00:00,500 --> 00:00:02,500\nHarbour\n\n2\n00:00:03,000 --> 00:00:03,500\n"
             "Dawn\n\n");
  Ffmpeg({"ffmpeg", "-f", "lavfi", "-i", "testsrc2=size=48x32:rate=25:duration=4", "-i",
          folder + "/lines.srt", "-c:v", "libx264", "-c:s", "srt", folder + "/subtitled.mkv"});
  ASSERT_EQ(RunVasquil({folder + "/subtitled.mkv", folder + "/subtitled-part.mkv", "--start", "1",
                        "--duration", "2"})
                .status,
            0);
  EXPECT_EQ(
      Ffmpeg({"ffprobe", "-v", "error", "-select_streams", "s", "-show_entries",
              "packet=pts_time,duration_time", "-of", "csv=p=0", folder + "/subtitled-part.mkv"}),
      "0.000000,1.500000\n");

  // The progress line counts the part's frames.
  const auto shown = RunVasquilOnTerminal(
      {in, folder + "/shown.mkv", "--start", "1", "--duration", "2", "--video-codec", "ffv1"});
  EXPECT_EQ(shown.status, 0) << shown.errors;
  EXPECT_NE(shown.errors.find("frames 50/50, "), std::string::npos) << shown.errors;
  const auto run = RunVasquil({in, folder + "/late.mkv", "--start", "5"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.errors, "vasquil: " + in + ": no frame from --start on\n");
  for (const char* duration : {"1", "9223372036854.775807"}) {
    const auto latest = RunVasquil(
        {in, folder + "/late.mkv", "--start", "9223372036854.775807", "--duration", duration});
    EXPECT_EQ(latest.status, 1);
    EXPECT_EQ(latest.errors, "vasquil: " + in + ": no frame from --start on\n");
  }
  EXPECT_EQ(RunVasquil({in, folder + "/late.mkv", "--start", "1:xx"}).status, 2);
}

}  // namespace

namespace {

// The output of a part lasts as long as the part, in MP4 and in Matroska,
// and holds only the chapters within it, cut to it and moved with it; an
// MP4's chapter track and the subtitles end with the part as well.
TEST(ProgramFiles, APartHasItsOwnDurationAndChapters) {
  const std::string folder = FreshFolder("part-chapters");
  WriteBytes(folder + "/chapters.txt",
             ";FFMETADATA1\n[CHAPTER]\nTIMEBASE=1/1000\nSTART=0\nEND=2000\ntitle=One\n"
             "[CHAPTER]\nTIMEBASE=1/1000\nSTART=2000\nEND=4000\ntitle=Two\n"
             "[CHAPTER]\nTIMEBASE=1/1000\nSTART=4000\nEND=6000\ntitle=Three\n");
  WriteBytes(folder + "/lines.srt",
             "1\n00:00:00,500 --> 00:00:02,500\nHello\n\n2\n00:00:03,000 --> 00:00:05,000\n"
             "World\n\n");
  for (const auto& [name, subtitles] :
       {std::pair<std::string, std::string>{"in.mp4", "mov_text"}, {"in.mkv", "srt"}}) {
    vasquil_test::WriteClip(folder + "/" + name, 6, {440},
                            {folder + "/lines.srt", folder + "/chapters.txt"},
                            {"-c:v", "libx264", "-c:a", "aac", "-c:s", subtitles}, 3);
  }
  struct Case {
    std::vector<std::string> options;
    double duration;
    std::string chapters;  // start,end,title as ffprobe shows them
  };
  const Case cases[] = {
      {{"--start", "1", "--frames", "1"}, 0.04, "0.000000,0.040000,One\n"},
      {{"--start", "1", "--duration", "2"}, 2.0, "0.000000,1.000000,One\n1.000000,2.000000,Two\n"},
      {{"--start", "2", "--duration", "2"}, 2.0, "0.000000,2.000000,Two\n"},
      {{"--start", "4.5"}, 1.5, "0.000000,1.500000,Three\n"},
      {{"--duration", "2.5"}, 2.5, "0.000000,2.000000,One\n2.000000,2.500000,Two\n"},
      {{"--start", "1.5", "--frames", "100"},
       4.0,
       "0.000000,0.500000,One\n0.500000,2.500000,Two\n2.500000,4.000000,Three\n"},
  };
  for (const char* container : {"mp4", "mkv"}) {
    const std::string in = folder + "/in." + container;
    const std::string out = folder + "/part." + container;
    for (const Case& c : cases) {
      std::string shown = container;
      for (const std::string& option : c.options) shown += " " + option;
      SCOPED_TRACE(shown);
      std::vector<std::string> arguments = {in, out, "-y"};
      arguments.insert(arguments.end(), c.options.begin(), c.options.end());
      const auto run = RunVasquil(arguments);
      ASSERT_EQ(run.status, 0) << run.errors;
      EXPECT_EQ(vasquil_test::Probe(out, "chapter=start_time,end_time:chapter_tags=title"),
                c.chapters);
      // The file starts where its first packet does, a fraction of a frame
      // after 0 where the input's video did.
      const double duration = std::stod(vasquil_test::Probe(out, "format=duration"));
      EXPECT_GE(duration, c.duration - 0.001);
      EXPECT_LT(duration, c.duration + 0.07);
      // No stream, the MP4's chapter track and the subtitles included, goes
      // on past the part.
      const std::string ends =
          Ffmpeg({"ffprobe", "-v", "error", "-show_entries",
                  "packet=stream_index,pts_time,duration_time", "-of", "csv=p=0", out});
      for (const std::string& line : Lines(ends)) {
        if (line.empty()) continue;
        const size_t first = line.find(','), second = line.find(',', first + 1);
        const std::string lasting = line.substr(second + 1);
        if (lasting == "N/A") continue;
        EXPECT_LE(std::stod(line.substr(first + 1)) + std::stod(lasting), c.duration + 0.07)
            << line;
      }
    }
  }
}

// A signal to a batch stops the file being cleaned as well: its temporary
// file is gone by the time the program has ended, and nothing is written.
TEST(ProgramFiles, ASignalStopsTheBatchAndItsRuns) {
  const std::string folder = FreshFolder("batch-signal");
  const std::string out = folder + "/cleaned";
  fs::create_directories(folder + "/in");
  Ffmpeg({"ffmpeg", "-f", "lavfi", "-i", "testsrc2=size=640x360:rate=25", "-t", "60", "-c:v",
          "libx264", "-preset", "ultrafast", folder + "/in/long.mkv"});
  WritePictureFile(folder + "/in/photo.png", NoisyTestPicture(8, 8, false, 1), "rgb24");
  vasquil_cli::ChildProcess::StartFailure failure;
  std::string error;
  auto child = vasquil_cli::ChildProcess::Start(
      {VASQUIL_PROGRAM_PATH, folder + "/in", out, "--jobs", "2"}, {}, &failure, &error);
  ASSERT_TRUE(child) << error;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  for (bool started = false; !started && std::chrono::steady_clock::now() < deadline;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (!fs::is_directory(out)) continue;
    for (const std::string& name : FilesIn(out)) {
      if (name.find(".partial-") != std::string::npos && fs::file_size(out + "/" + name) > 20000) {
        started = true;
      }
    }
  }
  child->Signal(SIGTERM);
  EXPECT_EQ(child->Wait(), 143) << child->errorOutput();
  EXPECT_EQ(FilesIn(out), std::vector<std::string>{"photo.png"});
}

}  // namespace

namespace {

// A QuickTime timecode track: MKV holds the timecode as a tag but not the
// track, which is left out with a line; MOV writes the track again.
TEST(ProgramFiles, ATimecodeTrackIsLeftOutWhereItCannotGo) {
  const std::string folder = FreshFolder("timecode");
  const std::string in = folder + "/take.mov";
  Ffmpeg({"ffmpeg", "-f", "lavfi", "-i", "testsrc2=size=64x48:rate=25:duration=1", "-c:v",
          "libx264", "-timecode", "01:02:03:04", in});
  struct Case {
    const char* output;
    std::string says;
    std::string streams;
  };
  const Case cases[] = {
      {"take.mkv", "take.mkv: MKV cannot hold the tmcd data of stream 1; left out\n",
       "stream|codec_type=video|tag:TIMECODE=01:02:03:04\n"},
      {"take-cleaned.mov", "",
       "stream|codec_type=video|tag:timecode=01:02:03:04\n"
       "stream|codec_type=data|tag:timecode=01:02:03:04\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output);
    const std::string out = folder + "/" + c.output;
    const auto run = RunVasquil({in, out});
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.errors, c.says.empty() ? "" : "vasquil: " + folder + "/" + c.says);
    EXPECT_EQ(Probe(out, "stream=codec_type:stream_tags=timecode"), c.streams);
  }
}

// Ctrl-C in a batch reaches every process of it: each output put in place
// has its line, and one line ends the batch saying how many were written,
// however far the batch had come.
TEST(ProgramFiles, CtrlCInABatchSaysEveryOutputWritten) {
  const std::string folder = FreshFolder("batch-ctrl-c");
  fs::create_directories(folder + "/in");
  for (int i = 0; i < 40; ++i) {
    WritePictureFile(folder + "/in/p" + std::to_string(100 + i) + ".png",
                     NoisyTestPicture(160, 120, false, uint64_t(i)), "rgb24");
  }
  for (const int delay : {0, 40, 80, 120, 160, 240}) {
    SCOPED_TRACE(delay);
    const std::string out = folder + "/out-" + std::to_string(delay);
    vasquil_cli::ChildProcess::StartFailure failure;
    std::string error;
    auto child =
        vasquil_cli::ChildProcess::Start({VASQUIL_PROGRAM_PATH, folder + "/in", out, "--jobs", "4"},
                                         {.ownGroup = true}, &failure, &error);
    ASSERT_TRUE(child) << error;
    // From when the batch has begun: its output folder is there.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!fs::is_directory(out) && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    child->SignalGroup(SIGINT);
    const int status = child->Wait();
    const std::string said = child->errorOutput();
    std::vector<std::string> written;
    if (fs::is_directory(out)) written = FilesIn(out);
    for (const std::string& name : written) {
      EXPECT_EQ(name.find(".partial-"), std::string::npos) << name;
      const std::string input = name.substr(0, name.size() - 4) + ".png";
      // Said as the run ends (with its share blended) or as the stop finds it ended.
      const std::string line = "vasquil: " + folder + "/in/" + input + " -> " + out + "/" + name;
      EXPECT_TRUE(said.find(line + "\n") != std::string::npos ||
                  said.find(line + ": ") != std::string::npos)
          << said;
    }
    if (status == 0) {
      EXPECT_EQ(written.size(), 40u);  // the batch was done before the signal
      continue;
    }
    EXPECT_EQ(status, 130) << said;
    size_t stops = 0;
    for (size_t at = said.find("stopped by"); at != std::string::npos;
         at = said.find("stopped by", at + 1)) {
      ++stops;
    }
    EXPECT_EQ(stops, 1u) << said;
    const std::string count =
        written.empty() ? "no output written"
                        : std::to_string(written.size()) +
                              (written.size() == 1 ? " output written" : " outputs written");
    EXPECT_NE(said.find("vasquil: stopped by SIGINT; " + count + "\n"), std::string::npos) << said;
  }
}

}  // namespace
