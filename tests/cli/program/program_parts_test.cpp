// A film cut into parts at frame boundaries, each part cleaned by a run of
// its own (--part K/N) and the parts joined (--join): the joined film is
// the one a single run over the whole makes, frame for frame and time for
// time, with the film's own sound, subtitles and chapters; ffmpeg's concat
// demuxer joins the parts' video as well. Films made here with ffmpeg.
#include <gtest/gtest.h>

#include <sstream>

#include "program_under_test.h"

namespace {

using vasquil_test::Ffmpeg;
using vasquil_test::FilesIn;
using vasquil_test::FreshFolder;
using vasquil_test::ReadBytes;
using vasquil_test::RunVasquil;
using vasquil_test::WriteBytes;

// The film: noisy moving pictures with a pause after its first second
// (its frames not evenly timed), coded with B-frames, with sound, subtitles
// and chapters.
void MakeFilm(const std::string& folder, const std::string& film) {
  WriteBytes(folder + "/subtitles.srt",
             "1\n00:00:00,500 --> 00:00:01,500\nHello\n\n2\n00:00:02,000 --> 00:00:02,800\n"
             "World\n");
  WriteBytes(folder + "/chapters.txt",
             ";FFMETADATA1\ntitle=Test film\n[CHAPTER]\nTIMEBASE=1/1000\nSTART=0\nEND=1500\n"
             "title=One\n[CHAPTER]\nTIMEBASE=1/1000\nSTART=1500\nEND=3000\ntitle=Two\n");
  Ffmpeg({"ffmpeg",
          "-f",
          "lavfi",
          "-i",
          "testsrc2=size=96x64:rate=25,noise=alls=30:allf=t,setpts='PTS+gte(T,1)*0.4/TB'",
          "-f",
          "lavfi",
          "-i",
          "sine=frequency=440:duration=4",
          "-i",
          folder + "/subtitles.srt",
          "-i",
          folder + "/chapters.txt",
          "-map",
          "0",
          "-map",
          "1",
          "-map",
          "2",
          "-map_metadata",
          "3",
          "-map_chapters",
          "3",
          "-t",
          "3",
          "-c:v",
          "libx264",
          "-g",
          "12",
          "-bf",
          "2",
          "-c:a",
          "flac",
          "-c:s",
          "srt",
          film});
}

// Every frame's picture sum, and its time and length as the file holds
// them.
std::string VideoFrames(const std::string& path) {
  std::istringstream lines(Ffmpeg({"ffmpeg", "-i", path, "-map", "0:v", "-f", "framemd5", "-"}));
  std::string frames;
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line[0] != '#') frames += line.substr(line.rfind(',') + 1) + "\n";
  }
  return frames + Ffmpeg({"ffprobe", "-v", "error", "-select_streams", "v", "-show_entries",
                          "frame=pts_time,pkt_duration_time", "-of", "csv=p=0", path});
}

// The packets of one stream, as ffmpeg's md5 muxer sums them.
std::string PacketSum(const std::string& path, const std::string& stream) {
  return Ffmpeg({"ffmpeg", "-i", path, "-map", stream, "-c", "copy", "-f", "md5", "pipe:1"});
}

std::string Describe(const std::string& path) {
  return Ffmpeg({"ffprobe", "-v", "error", "-show_entries",
                 "stream=index,codec_type,codec_name:format_tags=title:chapter=start_time,end_time:"
                 "chapter_tags=title",
                 "-of", "compact", path});
}

std::string PartName(const std::string& folder, int k, int count) {
  return folder + "/part-" + std::to_string(k) + "-of-" + std::to_string(count) + ".mkv";
}

TEST(ProgramParts, JoinedPartsAreTheWholeRun) {
  const std::string folder = FreshFolder("parts");
  const std::string film = folder + "/film.mkv";
  MakeFilm(folder, film);
  const std::vector<std::string> settings = {"--threshold", "950", "--lossless", "--video-codec",
                                             "ffv1"};
  std::vector<std::string> wholeRun = {film, folder + "/whole.mkv"};
  wholeRun.insert(wholeRun.end(), settings.begin(), settings.end());
  const auto whole = RunVasquil(wholeRun);
  ASSERT_EQ(whole.status, 0) << whole.errors;
  const std::string wholeFrames = VideoFrames(folder + "/whole.mkv");
  ASSERT_GT(std::count(wholeFrames.begin(), wholeFrames.end(), '\n'), 100);
  // The pause is in the film, and so in the frames' times.
  ASSERT_NE(wholeFrames.find("0.960000,0.040000\n1.400000,0.040000\n"), std::string::npos)
      << wholeFrames;

  for (int count : {1, 3, 7}) {
    SCOPED_TRACE(count);
    std::vector<std::string> join = {"--join"};
    std::string concatList;
    for (int k = 1; k <= count; ++k) {
      const std::string part = PartName(folder, k, count);
      std::vector<std::string> run = {film, part, "--part",
                                      std::to_string(k) + "/" + std::to_string(count)};
      run.insert(run.end(), settings.begin(), settings.end());
      const auto cleaned = RunVasquil(run);
      ASSERT_EQ(cleaned.status, 0) << cleaned.errors;
      EXPECT_EQ(cleaned.errors, "");
      // A part is its video alone, from time 0, and says which part it is.
      EXPECT_EQ(Ffmpeg({"ffprobe", "-v", "error", "-show_entries",
                        "stream=codec_type:format_tags=VASQUIL_PART", "-of", "csv=p=0", part}),
                "video\n" + std::to_string(k) + "/" + std::to_string(count) + "\n");
      EXPECT_EQ(Ffmpeg({"ffprobe", "-v", "error", "-select_streams", "v", "-read_intervals", "%+#1",
                        "-show_entries", "packet=pts", "-of", "csv=p=0", part}),
                "0\n");
      join.push_back(part);
      concatList += "file '" + part + "'\n";
    }
    const std::string joined = folder + "/joined-" + std::to_string(count) + ".mkv";
    join.insert(join.end(), {"--from", film, joined});
    const auto joining = RunVasquil(join);
    ASSERT_EQ(joining.status, 0) << joining.errors;
    EXPECT_EQ(joining.errors, "");
    // Every frame at its time, for its length, with the whole run's pixels.
    EXPECT_EQ(VideoFrames(joined), wholeFrames);
    for (const char* stream : {"0:a", "0:s"}) {
      EXPECT_EQ(PacketSum(joined, stream), PacketSum(film, stream)) << stream;
    }
    EXPECT_EQ(Describe(joined), Describe(folder + "/whole.mkv"));

    // ffmpeg's concat demuxer joins the parts' video as well: from time 0,
    // every frame once, at its place.
    const std::string list = folder + "/parts-" + std::to_string(count) + ".txt";
    WriteBytes(list, concatList);
    const std::string concatenated = folder + "/concatenated-" + std::to_string(count) + ".mkv";
    Ffmpeg({"ffmpeg", "-v", "error", "-f", "concat", "-safe", "0", "-i", list, "-c", "copy",
            concatenated});
    EXPECT_EQ(VideoFrames(concatenated), wholeFrames);
  }
}

// MPEG-TS seeks by a guess, which may land past the key frame a part (or
// --start) needs; the frames come out as a run over the whole gives them.
TEST(ProgramParts, PartsOfAStreamThatSeeksByGuess) {
  const std::string folder = FreshFolder("parts-ts");
  const std::string film = folder + "/film.ts";
  // One key frame only, at the start.
  Ffmpeg({"ffmpeg",
          "-f",
          "lavfi",
          "-i",
          "testsrc2=size=96x64:rate=25,noise=alls=30:allf=t",
          "-f",
          "lavfi",
          "-i",
          "sine=duration=3",
          "-t",
          "3",
          "-c:v",
          "libx264",
          "-g",
          "250",
          "-bf",
          "2",
          "-c:a",
          "mp2",
          film});
  const std::vector<std::string> lossless = {"--lossless", "--video-codec", "ffv1"};
  auto run = [&](std::vector<std::string> arguments) {
    arguments.insert(arguments.end(), lossless.begin(), lossless.end());
    const auto ran = RunVasquil(arguments);
    EXPECT_EQ(ran.status, 0) << ran.errors;
  };
  run({film, folder + "/whole.mkv"});
  std::vector<std::string> join = {"--join"};
  for (int k = 1; k <= 3; ++k) {
    join.push_back(PartName(folder, k, 3));
    run({film, join.back(), "--part", std::to_string(k) + "/3"});
  }
  join.insert(join.end(), {"--from", film, folder + "/joined.mkv"});
  const auto joined = RunVasquil(join);
  ASSERT_EQ(joined.status, 0) << joined.errors;
  EXPECT_EQ(VideoFrames(folder + "/joined.mkv"), VideoFrames(folder + "/whole.mkv"));
  EXPECT_EQ(PacketSum(folder + "/joined.mkv", "0:a"), PacketSum(film, "0:a"));

  // Frames 26 to 28, one second in.
  run({film, folder + "/start.mkv", "--start", "1", "--frames", "3"});
  std::istringstream whole(VideoFrames(folder + "/whole.mkv"));
  std::string sums;
  int line = 0;
  for (std::string sum; std::getline(whole, sum) && line < 28;) {
    if (++line >= 26) sums += sum + "\n";
  }
  EXPECT_EQ(VideoFrames(folder + "/start.mkv").substr(0, sums.size()), sums);
}

// The one line and status a runner acts on, and no file left behind.
void ExpectRefused(const std::vector<std::string>& arguments, int status, const std::string& says,
                   const std::string& folder) {
  const auto before = FilesIn(folder);
  const auto run = RunVasquil(arguments);
  EXPECT_EQ(run.status, status) << run.errors;
  EXPECT_NE(run.errors.find(says), std::string::npos) << run.errors;
  EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1) << run.errors;
  EXPECT_EQ(FilesIn(folder), before) << says;
}

TEST(ProgramParts, WrongPartsAndJoinsAreRefused) {
  const std::string folder = FreshFolder("wrong-parts");
  const std::string film = folder + "/film.mkv";
  const std::string other = folder + "/other.mkv";
  Ffmpeg({"ffmpeg", "-f", "lavfi", "-i", "testsrc2=size=64x48:rate=25", "-f", "lavfi", "-i",
          "sine=duration=1", "-t", "0.4", "-c:v", "ffv1", "-c:a", "flac", film});
  Ffmpeg({"ffmpeg", "-f", "lavfi", "-i", "testsrc2=size=64x48:rate=25", "-t", "0.8", "-c:v", "ffv1",
          other});
  std::vector<std::string> parts;
  for (int k = 1; k <= 3; ++k) {
    parts.push_back(PartName(folder, k, 3));
    const auto run = RunVasquil({film, parts.back(), "--part", std::to_string(k) + "/3"});
    ASSERT_EQ(run.status, 0) << run.errors;
  }
  const std::string damaged = folder + "/damaged.mkv";
  const std::string part2 = ReadBytes(parts[1]);
  WriteBytes(damaged, part2.substr(0, part2.size() / 2));
  const std::string out = folder + "/out.mkv";
  WriteBytes(folder + "/earlier.mkv", "the output of an earlier run");

  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::string says;
  };
  const Case cases[] = {
      {{film, out, "--part", "0/3"}, 2, "--part: expected K/N"},
      {{film, out, "--part", "4/3"}, 2, "--part: expected K/N"},
      {{film, out, "--part", "3"}, 2, "--part: expected K/N"},
      {{film, out, "--part", "1/3", "--start", "0.1"}, 2, "--part cuts the whole video"},
      {{film, out, "--part", "1/3", "--side-by-side", folder + "/both.mkv"},
       2,
       "--part and --side-by-side exclude each other"},
      {{film, other, folder, "--part", "1/3"}, 2, "--part cleans one video into one OUTPUT"},
      {{film, folder + "/out.png", "--part", "1/3"}, 2, "a part is written as a video"},
      {{film, out, "--part", "4/11"}, 1, "film.mkv: has 10 frames, fewer than 11 parts"},
      {{"--join", parts[0], parts[1], parts[2], out}, 2, "--join needs --from VIDEO"},
      {{film, out, "--from", film}, 2, "--from goes with --join"},
      {{"--join", parts[0], "--from", film}, 2, "--join needs the PARTS and an OUTPUT"},
      {{"--join", parts[0], parts[2], parts[1], "--from", film, out},
       1,
       "part-3-of-3.mkv: is part 3/3, not part 2/3"},
      {{"--join", parts[0], parts[1], "--from", film, out},
       1,
       "part-1-of-3.mkv: is part 1/3, not part 1/2"},
      {{"--join", parts[0], damaged, parts[2], "--from", film, out}, 1, "damaged.mkv: "},
      {{"--join", parts[0], parts[1], parts[2], "--from", other, out},
       1,
       "part-1-of-3.mkv: holds 3 frames; part 1/3 of the video has 6"},
      {{"--join", parts[0], parts[1], parts[2], "--from", film, film, "-y"},
       2,
       "film.mkv: names the video given to --from"},
      {{"--join", parts[0], parts[1], parts[2], "--from", film, parts[1], "-y"},
       2,
       "part-2-of-3.mkv: names one of the PARTS"},
      {{"--join", parts[0], parts[1], parts[2], "--from", film, folder + "/earlier.mkv"},
       1,
       "earlier.mkv: already exists"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says);
    ExpectRefused(c.arguments, c.status, c.says, folder);
  }
  EXPECT_EQ(ReadBytes(folder + "/earlier.mkv"), "the output of an earlier run");
}

}  // namespace
