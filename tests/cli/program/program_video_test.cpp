// The program on real video files made here with ffmpeg's lavfi sources:
// frames checked against the module's own through the host library, and
// everything but the picture compared with ffprobe.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cctype>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <thread>

#include "child_process.h"
#include "program_under_test.h"

namespace {

namespace fs = std::filesystem;
using vasquil_test::CleanedByHost;
using vasquil_test::DecodedFrames;
using vasquil_test::Ffmpeg;
using vasquil_test::FilesIn;
using vasquil_test::FreshFolder;
using vasquil_test::NoisyTestPicture;
using vasquil_test::ReadBytes;
using vasquil_test::RunVasquil;
using vasquil_test::SmallMount;
using vasquil_test::TestPicture;
using vasquil_test::WriteBytes;

// The compact format names each value, as in "stream|codec_name=ffv1", so a mismatch shows which
// property differs. `what` holds ffprobe's own options, so a caller can also select streams.
std::string Probe(const std::string& path, const std::vector<std::string>& what) {
  std::vector<std::string> arguments = {"ffprobe", "-v", "error"};
  arguments.insert(arguments.end(), what.begin(), what.end());
  arguments.insert(arguments.end(), {"-of", "compact", path});
  return Ffmpeg(arguments);
}

// The packets of one stream, as ffmpeg's md5 muxer sums them.
std::string PacketSum(const std::string& path, const std::string& stream) {
  // With -c copy nothing is decoded, so equal sums mean the stored packet bytes are equal,
  // whichever container holds them. `stream` is a -map specifier such as "0:a".
  return Ffmpeg({"ffmpeg", "-i", path, "-map", stream, "-c", "copy", "-f", "md5", "pipe:1"});
}

// Lossless RGB frames at an odd size: every output frame is the host's own,
// and seven workers give what one gives.
TEST(ProgramVideo, FramesAreTheHostsWithOneWorkerOrSeven) {
  const std::string folder = FreshFolder("bit-exact");
  constexpr int32_t kWidth = 37, kHeight = 23;
  std::vector<TestPicture> frames;
  std::string raw;
  // Each frame has its own seed, so frames written in the wrong order or twice would not match.
  // Twelve frames at 5 a second last 2.4 s, the length given to the tone below.
  for (uint64_t seed = 1; seed <= 12; ++seed) {
    frames.push_back(NoisyTestPicture(kWidth, kHeight, true, seed));
    raw += frames.back().bgra;
  }
  // The size is spelled out here and has to agree with kWidth and kHeight, since raw input carries
  // no size of its own. FFV1 keeps bgra without loss, which is what allows exact comparison later.
  Ffmpeg({"ffmpeg", "-f",    "rawvideo",   "-pix_fmt",  "bgra",
          "-s",     "37x23", "-framerate", "5",         "-i",
          "pipe:0", "-f",    "lavfi",      "-i",        "sine=frequency=440:duration=2.4",
          "-c:v",   "ffv1",  "-c:a",       "pcm_s16le", folder + "/in.mkv"},
         raw);
  std::vector<std::vector<std::string>> outputs;
  for (const char* jobs : {"1", "7"}) {
    const std::string out = folder + "/out-" + jobs + ".mkv";
    const auto run =
        RunVasquil({folder + "/in.mkv", out, "--video-codec", "ffv1", "--threshold", "900",
                    "--jobs", jobs, "--side-by-side", folder + "/both-" + jobs + ".mkv"});
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.errors, "") << "no progress line when the error stream is no terminal";
    // Kept for both worker counts, so that the two runs can be compared with each other after the
    // loop.
    outputs.push_back(DecodedFrames(out, kWidth, kHeight));
    EXPECT_EQ(PacketSum(out, "0:a"), PacketSum(folder + "/in.mkv", "0:a"));
    EXPECT_EQ(Probe(out, {"-show_entries", "stream=codec_name,pix_fmt"}),
              "stream|codec_name=ffv1|pix_fmt=bgra\nstream|codec_name=pcm_s16le\n");
    const auto both = DecodedFrames(folder + "/both-" + jobs + ".mkv", kWidth * 2, kHeight);
    ASSERT_EQ(both.size(), frames.size());
    // One row of one half is 4 * 37 = 148 bytes, and a row of the double picture 296. Row 2
    // therefore starts at byte 592 with the input's pixels, and its cleaned half starts at 740.
    // One frame from the middle of the clip is checked this way.
    const size_t line = size_t{4} * kWidth;
    for (size_t row = 0; row < kHeight; ++row) {
      EXPECT_EQ(both[5].substr(row * 2 * line, line), frames[5].bgra.substr(row * line, line));
      EXPECT_EQ(both[5].substr(row * 2 * line + line, line),
                outputs.back()[5].substr(row * line, line));
    }
  }
  // Checked before the loop, which indexes the decoded frames by the number of source frames.
  ASSERT_EQ(outputs[0].size(), frames.size());
  for (size_t i = 0; i < frames.size(); ++i) {
    // The command line sets the threshold but no spacing, so the 4 here is the spacing the program
    // is expected to use by itself.
    const std::string expected = CleanedByHost(frames[i], 900, 4).bgra;
    // Makes sure the filter changes each frame at these settings; otherwise a program that merely
    // copied its input would pass.
    EXPECT_NE(expected, frames[i].bgra);
    EXPECT_EQ(outputs[0][i], expected) << "frame " << i;
  }
  // The run with one worker has been checked against the host, so equality with it covers the run
  // with seven.
  EXPECT_EQ(outputs[1], outputs[0]);
}

// The output is the input with the picture cleaned, and nothing else
// changed: frame times, rotation, aspect, colour tags, streams, chapters
// and metadata, and every sound packet as it was.
TEST(ProgramVideo, EverythingButThePictureComesThrough) {
  // Four inputs each carry something a rewrite could lose: uneven frame times, a rotation, a pixel
  // aspect with colour tags, and several tracks with chapters and a title. The same probes run on
  // input and output, and their text must be equal.
  const std::string folder = FreshFolder("properties");
  const std::string source = "testsrc2=size=96x64:rate=25";
  WriteBytes(folder + "/subtitles.srt",
             "1\n00:00:00,000 --> 00:00:01,000\nHello\n\n2\n00:00:01,200 --> 00:00:01,800\n"
             "World\n");
  WriteBytes(folder + "/chapters.txt",
             ";FFMETADATA1\ntitle=Test clip\n[CHAPTER]\nTIMEBASE=1/1000\nSTART=0\nEND=1000\n"
             "title=One\n[CHAPTER]\nTIMEBASE=1/1000\nSTART=1000\nEND=2000\ntitle=Two\n");
  // A pause of 0.4 s after the first second.
  Ffmpeg({"ffmpeg", "-f", "lavfi", "-i", source + ",setpts='PTS+gte(T,1)*0.4/TB'", "-f", "lavfi",
          "-i", "sine=duration=3", "-t", "2", "-c:v", "libx264", "-c:a", "flac",
          folder + "/variable.mkv"});
  // Made upright first, because the rotation is added afterwards by a stream copy that leaves the
  // coded picture alone.
  Ffmpeg({"ffmpeg", "-f", "lavfi", "-i", source, "-f", "lavfi", "-i", "sine=duration=1", "-t", "1",
          "-c:v", "libx264", "-c:a", "aac", folder + "/upright.mp4"});
  Ffmpeg({"ffmpeg", "-i", folder + "/upright.mp4", "-c", "copy", "-metadata:s:v:0", "rotate=90",
          folder + "/rotated.mp4"});
  // With pixels of 32:27, the 96x64 picture is shown at 96/64 * 32/27 = 16:9, so the pixel and
  // display aspects differ from the plain size ratio.
  Ffmpeg({"ffmpeg", "-f", "lavfi", "-i", source + ",setsar=32/27", "-t", "1", "-c:v", "libx264",
          "-color_range", "tv", "-color_primaries", "bt709", "-color_trc", "bt709", "-colorspace",
          "bt709", folder + "/anamorphic.mkv"});
  // Input 4, the chapter file, is not mapped as a stream; it gives only the title and the
  // chapters. The two tones get different codecs and one gets a language, so swapped sound tracks
  // would show.
  Ffmpeg({"ffmpeg",
          "-f",
          "lavfi",
          "-i",
          source,
          "-f",
          "lavfi",
          "-i",
          "sine=f=440:d=2",
          "-f",
          "lavfi",
          "-i",
          "sine=f=880:d=2",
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
          "-map",
          "3",
          "-map_metadata",
          "4",
          "-map_chapters",
          "4",
          "-t",
          "2",
          "-c:v",
          "libx264",
          "-c:a:0",
          "aac",
          "-c:a:1",
          "libopus",
          "-c:s",
          "srt",
          "-metadata:s:a:1",
          "language=fra",
          folder + "/tracks.mkv"});

  // The index is among the entries, so the order of the streams is compared as well as their
  // properties.
  const std::vector<std::string> described = {
      "-show_entries",
      "stream=index,codec_type,codec_name,sample_aspect_ratio,display_aspect_ratio,color_range,"
      "color_space,color_transfer,color_primaries:stream_tags=language:stream_side_data=rotation:"
      "format_tags=title:chapter=start_time,end_time:chapter_tags=title"};
  const std::vector<std::string> frameTimes = {"-select_streams", "v", "-show_entries",
                                               "frame=pts_time"};
  for (const char* name : {"variable.mkv", "rotated.mp4", "anamorphic.mkv", "tracks.mkv"}) {
    SCOPED_TRACE(name);
    const std::string input = folder + "/" + name;
    const std::string output = folder + "/cleaned-" + name;
    const auto run = RunVasquil({input, output, "--threshold", "950"});
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.errors, "");
    EXPECT_EQ(Probe(output, described), Probe(input, described));
    // In variable.mkv the last frame of the first second is at 24/25 = 0.96 s, and the next, due
    // at 1 s, is moved to 1.4 s. The check after this loop looks for exactly that pair.
    const std::string times = Probe(input, frameTimes);
    EXPECT_EQ(Probe(output, frameTimes), times);
    // Two empty probes would compare equal too; this proves that there were frame times to
    // compare.
    EXPECT_GT(std::count(times.begin(), times.end(), '\n'), 20);
    std::istringstream lines(Ffmpeg({"ffprobe", "-v", "error", "-show_entries",
                                     "stream=index,codec_type", "-of", "csv=p=0", input}));
    for (std::string line; std::getline(lines, line);) {
      // Side data comes on lines of its own, without an index.
      if (line.empty() || !std::isdigit(static_cast<unsigned char>(line[0]))) continue;
      // The picture is encoded anew, so its packets differ by design; every other stream must keep
      // its packets.
      if (line.find("video") != std::string::npos) continue;
      // A line such as "1,audio" becomes the specifier "0:1".
      const std::string stream = "0:" + line.substr(0, line.find(','));
      EXPECT_EQ(PacketSum(output, stream), PacketSum(input, stream)) << stream;
    }
  }
  // The pause stays where it was.
  EXPECT_NE(
      Probe(folder + "/cleaned-variable.mkv", frameTimes).find("0.960000\nframe|pts_time=1.400000"),
      std::string::npos);
  // The comparison above would also hold if neither file had a rotation, so its presence is
  // checked by itself.
  EXPECT_NE(Probe(folder + "/cleaned-rotated.mp4", described).find("rotation=90"),
            std::string::npos);
  // Where the container takes no rotation, one line says it is left out.
  for (const char* container : {"mov", "mkv", "nut", "avi"}) {
    SCOPED_TRACE(container);
    const std::string output = folder + "/turned." + container;
    const auto run = RunVasquil({folder + "/rotated.mp4", output});
    ASSERT_EQ(run.status, 0) << run.errors;
    std::string label = container;
    // Messages name the container in capitals, "mkv" as "MKV". The cast keeps toupper within the
    // range of values it accepts.
    for (char& c : label) c = char(std::toupper(static_cast<unsigned char>(c)));
    // Of these four, only MOV is expected to keep the rotation, and then the run must print
    // nothing.
    const bool held = std::string(container) == "mov";
    EXPECT_EQ(run.errors, held ? ""
                               : "vasquil: " + output + ": " + label +
                                     " cannot hold the video's rotation (90 degrees); left out\n");
    EXPECT_EQ(Probe(output, described).find("rotation=90") != std::string::npos, held);
  }
}

// AVI numbers its frames: one a frame at the clip's rate, whatever the time
// base of the input, so the times come through as they were.
TEST(ProgramVideo, AviHoldsEveryFrameOnceAtTheClipsRate) {
  // Matroska times are in milliseconds by default, so at 25 frames a second they lie 40 ticks
  // apart. Taking that time base for the AVI's rate would give 1000 numbers a second instead of
  // 25.
  const std::string folder = FreshFolder("avi-rate");
  const std::string input = folder + "/in.mkv", output = folder + "/out.avi";
  Ffmpeg({"ffmpeg", "-f", "lavfi", "-i", "testsrc2=size=96x64:rate=25", "-frames:v", "10", "-c:v",
          "ffv1", input});
  const auto run = RunVasquil({input, output, "--threshold", "950"});
  ASSERT_EQ(run.status, 0) << run.errors;
  // Ten frames in and ten counted shows that none was doubled and no empty one was put between
  // them.
  EXPECT_EQ(Probe(output, {"-show_entries", "stream=codec_name,r_frame_rate,nb_frames"}),
            "stream|codec_name=ffv1|r_frame_rate=25/1|nb_frames=10\n");
  const std::vector<std::string> frameTimes = {"-select_streams", "v", "-show_entries",
                                               "frame=pts_time"};
  EXPECT_EQ(Probe(output, frameTimes), Probe(input, frameTimes));
}

// The file name and what went wrong, one line, and no output or leftover.
void ExpectRefused(const std::vector<std::string>& arguments, int status, const std::string& says,
                   const std::string& folder, const std::vector<std::string>& before) {
  // An earlier output is replaced only by a run that succeeds.
  std::vector<std::string> replacing = arguments;
  // With -y, an existing output cannot itself be the reason for the refusal.
  replacing.push_back("-y");
  const auto run = RunVasquil(replacing);
  EXPECT_EQ(run.status, status) << run.errors;
  EXPECT_NE(run.errors.find(says), std::string::npos) << run.errors;
  EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1) << run.errors;
  // The listing compares names only, so it catches leftovers and missing files; a test that cares
  // about an output's contents has to read it, as the one below does.
  EXPECT_EQ(FilesIn(folder), before) << says;
}

// The cases expect status 1 where the input's data, a codec or the container's limits stop the
// run, and 2 where the output named cannot serve at all: one picture for many frames, a format of
// several files, an unknown extension, or one name used twice.
TEST(ProgramVideo, DamagedOrUnsuitableVideosAreRefused) {
  const std::string folder = FreshFolder("bad-video");
  Ffmpeg({"ffmpeg", "-f", "lavfi", "-i", "testsrc2=size=160x120:rate=25", "-f", "lavfi", "-i",
          "sine=duration=4", "-t", "4", "-c:v", "libx264", "-c:a", "pcm_s16le",
          folder + "/whole.mkv"});
  const std::string whole = ReadBytes(folder + "/whole.mkv");
  WriteBytes(folder + "/half.mkv", whole.substr(0, whole.size() / 2));
  // +faststart moves the index to the front of the MOV. By default it comes last, and a file cut
  // in half would then have no index and could not be opened, let alone decoded up to some frame.
  Ffmpeg({"ffmpeg", "-i", folder + "/whole.mkv", "-c", "copy", "-movflags", "+faststart",
          folder + "/whole.mov"});
  const std::string mov = ReadBytes(folder + "/whole.mov");
  WriteBytes(folder + "/half.mov", mov.substr(0, mov.size() / 2));
  // Written before the listing is taken, so every refusal below has to leave this file in place.
  WriteBytes(folder + "/out.mkv", "the output of an earlier run");
  const auto before = FilesIn(folder);
  const std::string in = folder + "/whole.mkv";

  ExpectRefused({folder + "/half.mkv", folder + "/out.mkv"}, 1,
                "half.mkv: damaged or cut short after frame ", folder, before);
  ExpectRefused({folder + "/half.mov", folder + "/out.mkv"}, 1,
                "half.mov: damaged or cut short after frame ", folder, before);
  ExpectRefused({in, folder + "/out.mp4"}, 1,
                "out.mp4: MP4 cannot hold the pcm_s16le sound of stream 1; use .mkv", folder,
                before);
  ExpectRefused({in, folder + "/out.mkv", "--video-codec", "no-such-codec"}, 1,
                "out.mkv: no encoder named no-such-codec", folder, before);
  // The encoder exists but makes sound, a different case from the unknown name above.
  ExpectRefused({in, folder + "/out.mkv", "--video-codec", "aac"}, 1,
                "out.mkv: aac is not a video encoder", folder, before);
  ExpectRefused({in, folder + "/out.png"}, 2, "out.png: " + in + " has more than one frame", folder,
                before);
  ExpectRefused({in, folder + "/list.m3u8"}, 2,
                "list.m3u8: Apple HTTP Live Streaming output "
                "writes several files",
                folder, before);
  ExpectRefused({in, folder + "/manifest.mpd"}, 2, "writes several files", folder, before);
  ExpectRefused({in, folder + "/out.unknown"}, 2, "out.unknown: no container is known", folder,
                before);
  ExpectRefused({in, folder + "/both.mkv", "--side-by-side", folder + "/both.mkv"}, 2,
                "both.mkv: --side-by-side names the same file as OUTPUT", folder, before);
  // Checked once after all the refusals, since any one of them could have overwritten the file.
  EXPECT_EQ(ReadBytes(folder + "/out.mkv"), "the output of an earlier run");

  // --keep-going cleans what decodes and says how much was lost.
  const auto kept = RunVasquil({folder + "/half.mkv", folder + "/kept.mkv", "--keep-going"});
  EXPECT_EQ(kept.status, 0) << kept.errors;
  EXPECT_NE(kept.errors.find("half.mkv: damaged; kept going: "), std::string::npos) << kept.errors;
  EXPECT_NE(kept.errors.find(" s early"), std::string::npos) << kept.errors;
  const auto frames = DecodedFrames(folder + "/kept.mkv", 160, 120).size();
  // The whole clip has 4 * 25 = 100 frames. Half of its bytes must give a fair part of them but
  // not all; the exact number depends on where the cut falls.
  EXPECT_GT(frames, 20u);
  EXPECT_LT(frames, 100u);
}

// A FIFO is read once, as it comes.
TEST(ProgramVideo, ReadsAFifo) {
  const std::string folder = FreshFolder("fifo");
  Ffmpeg({"ffmpeg", "-f", "lavfi", "-i", "testsrc2=size=64x48:rate=25", "-t", "1", "-c:v", "ffv1",
          folder + "/in.mkv"});
  const std::string bytes = ReadBytes(folder + "/in.mkv");
  ASSERT_EQ(mkfifo((folder + "/pipe.mkv").c_str(), 0600), 0);
  // Opening a FIFO for writing waits until someone opens it for reading. Written on this thread,
  // it would block before the program that reads it was started.
  std::thread writer([&] { WriteBytes(folder + "/pipe.mkv", bytes); });
  const auto run = RunVasquil({folder + "/pipe.mkv", folder + "/out.mkv"});
  writer.join();
  EXPECT_EQ(run.status, 0) << run.errors;
  // One second at 25 frames a second: nothing may be lost, though the input cannot be sought or
  // opened again.
  EXPECT_EQ(DecodedFrames(folder + "/out.mkv", 64, 48).size(), 25u);
}

// The bytes 00 00 04 00 read as 1024. `size` may be at most 8, and the caller makes sure that the
// bytes lie within the string. The cast to uint8_t stops a char of 0x80 or more from being
// extended with its sign.
uint64_t BigEndian(const std::string& bytes, size_t at, int size) {
  uint64_t value = 0;
  for (int i = 0; i < size; ++i) value = value << 8 | uint8_t(bytes[at + size_t(i)]);
  return value;
}

// The reverse of BigEndian(): fills from the last byte backwards, taking the lowest eight bits
// each time. The string keeps its length, and bits that do not fit in `size` bytes are dropped.
void PutBigEndian(std::string* bytes, size_t at, int size, uint64_t value) {
  for (int i = size - 1; i >= 0; --i, value >>= 8) (*bytes)[at + size_t(i)] = char(value & 0xff);
}

// Moves back by `ticks` where the second fragment of track 2 of a
// fragmented MP4 starts (its tfdt box), so that its first packet has the
// time of the last packet before it.
bool OverlapSecondFragment(std::string* mp4, uint64_t ticks) {
  // Calls `each` for every box in [from, to) until it returns true. A box starts with a 4-byte
  // size, which counts its own header, and a 4-byte type. Boxes nest, so the same walk serves for
  // the contents of a moof and of a traf, starting 8 bytes in, past the header.
  const auto boxes = [&](size_t from, size_t to, auto each) {
    for (size_t at = from; at + 8 <= to;) {
      const size_t size = BigEndian(*mp4, at, 4);
      // Sizes 0 and 1 have special meanings in MP4 (to the end of the file, and a 64-bit size
      // further on). They are not handled: the walk just ends, as it does at a box reaching past
      // its parent, and so always moves forward.
      if (size < 8 || at + size > to) return;
      if (each(at, size, mp4->substr(at + 4, 4))) return;
      at += size;
    }
  };
  int fragments = 0;
  bool moved = false;
  boxes(0, mp4->size(), [&](size_t moof, size_t moofSize, const std::string& type) {
    // The type is tested first, so only moof boxes are counted and the first of them is passed
    // over.
    if (type != "moof" || ++fragments < 2) return false;
    boxes(moof + 8, moof + moofSize, [&](size_t traf, size_t trafSize, const std::string& kind) {
      if (kind != "traf") return false;
      uint64_t track = 0;
      boxes(traf + 8, traf + trafSize, [&](size_t box, size_t, const std::string& name) {
        // Both boxes have 8 bytes of header, then 4 of version and flags, so the track number and
        // the start time are each at offset 12. In a traf the tfhd comes before the tfdt, so
        // `track` is known by the time it is needed.
        if (name == "tfhd") track = BigEndian(*mp4, box + 12, 4);
        if (name != "tfdt" || track != 2) return false;
        // Version 1 of the box holds a 64-bit time, version 0 a 32-bit one. The new time is
        // written in the same width, so no box changes its size and no offset in the file moves.
        const int size = (*mp4)[box + 8] == 1 ? 8 : 4;
        PutBigEndian(mp4, box + 12, size, BigEndian(*mp4, box + 12, size) - ticks);
        moved = true;
        return true;
      });
      return moved;
    });
    return moved;
  });
  // False means that no such box was found and that the bytes are unchanged.
  return moved;
}

// A fragmented MP4 whose sound repeats a time where one fragment starts:
// its packets are copied with the times ffmpeg's own copy gives them.
TEST(ProgramVideo, ARepeatedTimeIsCopiedAsFfmpegCopiesIt) {
  const std::string folder = FreshFolder("repeated-time");
  const std::string made = folder + "/made.mp4", in = folder + "/in.mp4";
  // The clip opens a new fragment at each keyframe, at least every 10 frames or 0.4 s. At 48000
  // ticks a second that is 19200, and 1024 less is 18176, the time expected twice below.
  Ffmpeg({"ffmpeg", "-f", "lavfi", "-i", "testsrc2=size=64x48:rate=25:duration=2", "-f", "lavfi",
          "-i", "sine=duration=2:sample_rate=48000", "-c:v", "libx264", "-g", "10", "-c:a", "aac",
          "-movflags", "frag_keyframe+empty_moov", made});
  std::string bytes = ReadBytes(made);
  ASSERT_TRUE(OverlapSecondFragment(&bytes, 1024));  // one AAC frame
  WriteBytes(in, bytes);
  const auto times = [](const std::string& path) {
    return Ffmpeg({"ffprobe", "-v", "error", "-select_streams", "a", "-show_entries",
                   "packet=pts,dts,duration", "-of", "csv=p=0", path});
  };
  const std::string sound = times(in);
  // Without this, a change in how ffmpeg writes fragments could leave no repeated time, and the
  // test would pass without testing anything.
  ASSERT_NE(sound.find("18176,18176,1024\n18176,18176,1024\n"), std::string::npos) << sound;
  Ffmpeg({"ffmpeg", "-v", "error", "-i", in, "-c", "copy", folder + "/copied.mp4"});
  for (const char* out : {"out.mp4", "out.mkv"}) {
    SCOPED_TRACE(out);
    const auto run = RunVasquil({in, folder + "/" + out});
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.errors, "");
    // Matroska stores times in coarser units than the MP4 sound track, so exact times are compared
    // only between MP4 files; the packets are compared for both.
    if (std::string(out) == "out.mp4") {
      EXPECT_EQ(times(folder + "/" + out), times(folder + "/copied.mp4"));
    }
    EXPECT_EQ(PacketSum(in, "0:a"), PacketSum(folder + "/" + out, "0:a"));
  }
  // A join copies the sound from the same file, and mends it the same way.
  std::vector<std::string> join = {"--join"};
  for (const char* part : {"1/2", "2/2"}) {
    // Takes the digit before the slash, so "1/2" is written to part1.mp4. The parts join the
    // command in playing order.
    join.push_back(folder + "/part" + part[0] + ".mp4");
    const auto run = RunVasquil({in, join.back(), "--part", part});
    ASSERT_EQ(run.status, 0) << run.errors;
  }
  join.insert(join.end(), {"--from", in, folder + "/joined.mp4"});
  const auto joined = RunVasquil(join);
  ASSERT_EQ(joined.status, 0) << joined.errors;
  EXPECT_EQ(times(folder + "/joined.mp4"), times(folder + "/copied.mp4"));
  EXPECT_EQ(PacketSum(in, "0:a"), PacketSum(folder + "/joined.mp4", "0:a"));
}

// Each pass puts its outputs on a 96 KiB file system, first one that fills up and then one that is
// read-only. The inputs stay outside it, so only writing can fail.
TEST(ProgramVideo, WriteFaultsLeaveTheEarlierOutput) {
  const std::string folder = FreshFolder("faults");
  Ffmpeg({"ffmpeg", "-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25", "-t", "4", "-c:v",
          "libx264", folder + "/in.mkv"});
  // Noise, so that the picture cannot shrink to fit the small disk.
  Ffmpeg({"ffmpeg", "-f", "lavfi", "-i", "testsrc2=size=600x400,noise=alls=60:allf=u", "-frames:v",
          "1", folder + "/in.png"});
  for (const bool readOnly : {false, true}) {
    SCOPED_TRACE(readOnly ? "read-only" : "full");
    const std::string disk = folder + (readOnly ? "/read-only" : "/full");
    fs::create_directories(disk);
    // Declared inside the loop so that each pass unmounts its own disk before the next one begins.
    SmallMount mount(disk, "96k");
    if (!mount.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here (needs root)";
    // Has to come before the remount, after which nothing can be written here. The program then
    // finds an earlier output to protect in both passes.
    WriteBytes(disk + "/out.mkv", "earlier video");
    WriteBytes(disk + "/out.png", "earlier picture");
    if (readOnly) {
      ASSERT_TRUE(mount.MakeReadOnly());
    }
    const auto before = FilesIn(disk);
    const std::string reason = readOnly ? "(Read-only file system)" : "(No space left on device)";
    for (const char* input : {"in.mkv", "in.png"}) {
      // The fourth character tells the inputs apart: 'm' in "in.mkv", 'p' in "in.png". The output
      // gets the same kind, so the video and the picture path are both tried.
      const std::string out = std::string(disk) + (input[3] == 'm' ? "/out.mkv" : "/out.png");
      const auto run = RunVasquil({folder + "/" + input, out, "--threshold", "950", "-y"});
      EXPECT_EQ(run.status, 1) << run.errors;
      // The whole text is compared, so the message must give the system's own reason and nothing
      // may follow it.
      EXPECT_EQ(run.errors, "vasquil: " + out + ": cannot write " + reason + "\n");
      EXPECT_EQ(FilesIn(disk), before);
    }
    // Read while the disk is still mounted, as the contents of a tmpfs are gone once it is
    // unmounted.
    EXPECT_EQ(ReadBytes(disk + "/out.mkv"), "earlier video");
    EXPECT_EQ(ReadBytes(disk + "/out.png"), "earlier picture");
  }
}

// A signal mid-run removes the temporary files and ends with 128 + its number.
TEST(ProgramVideo, SignalsRemoveTheTemporaryFiles) {
  const std::string folder = FreshFolder("signals");
  // Sixty seconds are 1500 frames, enough work for the run to be still going when the signal
  // arrives.
  Ffmpeg({"ffmpeg", "-f", "lavfi", "-i", "testsrc2=size=640x360:rate=25", "-t", "60", "-c:v",
          "libx264", "-preset", "ultrafast", folder + "/in.mkv"});
  for (const auto& [signal, status] : {std::pair{SIGINT, 130}, {SIGTERM, 143}, {SIGHUP, 129}}) {
    vasquil_cli::ChildProcess::StartFailure failure;
    std::string error;
    // Started directly, because RunVasquil() returns only after the program has ended and leaves
    // no child to signal. The side by side output gives the program a second file to clean up.
    auto child = vasquil_cli::ChildProcess::Start(
        {VASQUIL_PROGRAM_PATH, folder + "/in.mkv", folder + "/out.mkv", "--side-by-side",
         folder + "/both.mkv", "--jobs", "2"},
        {}, &failure, &error);
    ASSERT_TRUE(child) << error;
    // Mid-run: once the temporary files hold some frames.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Polls every 20 ms until one temporary file is over 20000 bytes. After 20 s the signal is
    // sent in any case, so a run that never writes fails in the checks below and does not hang the
    // test.
    for (bool started = false; !started && std::chrono::steady_clock::now() < deadline;) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      for (const std::string& name : FilesIn(folder)) {
        // The size is asked only of files whose name marks them as temporary.
        if (name.find(".partial-") != std::string::npos &&
            fs::file_size(folder + "/" + name) > 20000) {
          started = true;
        }
      }
    }
    child->Signal(signal);
    EXPECT_EQ(child->Wait(), status) << child->errorOutput();
    // Listed after Wait(), when the program can no longer write or remove anything. Neither output
    // may exist under its final name, and the next signal starts from the same clean folder.
    EXPECT_EQ(FilesIn(folder), std::vector<std::string>{"in.mkv"}) << signal;
  }
}

}  // namespace
