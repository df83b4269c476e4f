// The program choosing the streams of a video's output as ffmpeg's users
// choose them (-an, -sn, -dn, --map), and writing subtitles in the form the
// output's container holds: text subtitles converted, bitmap ones that no
// form of it holds left out with a line.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "program_under_test.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace {

using vasquil_test::Ffmpeg;
using vasquil_test::FreshFolder;
using vasquil_test::Probe;
using vasquil_test::ReadBytes;
using vasquil_test::RunVasquil;
using vasquil_test::WriteBytes;

const char kLines[] =
    "1\n00:00:00,500 --> 00:00:02,500\nHello\n\n2\n00:00:03,000 --> 00:00:05,000\nWorld\n\n";

// `video` (one video stream, made by ffmpeg) with a DVB bitmap subtitle
// added: one picture of a line from 0.5 s for 1 s, made with libavcodec's
// own DVB subtitle encoder, which ffmpeg's tool cannot feed from text.
void AddBitmapSubtitle(const std::string& video, const std::string& path) {
  AVFormatContext* in = nullptr;
  ASSERT_EQ(avformat_open_input(&in, video.c_str(), nullptr, nullptr), 0);
  ASSERT_GE(avformat_find_stream_info(in, nullptr), 0);
  AVFormatContext* out = nullptr;
  ASSERT_GE(avformat_alloc_output_context2(&out, nullptr, "matroska", path.c_str()), 0);
  AVStream* picture = avformat_new_stream(out, nullptr);
  ASSERT_GE(avcodec_parameters_copy(picture->codecpar, in->streams[0]->codecpar), 0);
  picture->codecpar->codec_tag = 0;
  picture->time_base = in->streams[0]->time_base;
  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_DVB_SUBTITLE);
  ASSERT_NE(codec, nullptr);
  AVCodecContext* encoder = avcodec_alloc_context3(codec);
  encoder->width = in->streams[0]->codecpar->width;
  encoder->height = in->streams[0]->codecpar->height;
  encoder->time_base = {1, 1000};
  ASSERT_EQ(avcodec_open2(encoder, codec, nullptr), 0);
  AVStream* lines = avformat_new_stream(out, nullptr);
  ASSERT_GE(avcodec_parameters_from_context(lines->codecpar, encoder), 0);
  lines->time_base = {1, 1000};
  ASSERT_GE(avio_open(&out->pb, path.c_str(), AVIO_FLAG_WRITE), 0);
  ASSERT_GE(avformat_write_header(out, nullptr), 0);

  std::vector<uint8_t> indices(16 * 8);
  for (size_t i = 0; i < indices.size(); ++i) indices[i] = static_cast<uint8_t>(i % 4);
  const uint32_t palette[4] = {0x00000000, 0xFFFFFFFF, 0xFF000000, 0xFF808080};
  AVSubtitleRect rect{};
  rect.type = SUBTITLE_BITMAP;
  rect.x = 4;
  rect.y = 4;
  rect.w = 16;
  rect.h = 8;
  rect.nb_colors = 4;
  rect.data[0] = indices.data();
  rect.linesize[0] = 16;
  rect.data[1] = reinterpret_cast<uint8_t*>(const_cast<uint32_t*>(palette));
  AVSubtitleRect* rects[] = {&rect};
  AVSubtitle subtitle{};
  subtitle.num_rects = 1;
  subtitle.rects = rects;
  subtitle.pts = 500000;
  subtitle.end_display_time = 1000;
  std::vector<uint8_t> bytes(1 << 16);
  const int size = avcodec_encode_subtitle(encoder, bytes.data(), int(bytes.size()), &subtitle);
  ASSERT_GT(size, 0);
  AVPacket* packet = av_packet_alloc();
  ASSERT_EQ(av_new_packet(packet, size), 0);
  std::memcpy(packet->data, bytes.data(), size_t(size));
  packet->stream_index = lines->index;
  packet->pts = packet->dts = 500;
  packet->duration = 1000;
  ASSERT_EQ(av_interleaved_write_frame(out, packet), 0);
  while (av_read_frame(in, packet) >= 0) {
    av_packet_rescale_ts(packet, in->streams[0]->time_base, picture->time_base);
    packet->stream_index = picture->index;
    packet->pos = -1;
    ASSERT_EQ(av_interleaved_write_frame(out, packet), 0);
  }
  ASSERT_EQ(av_write_trailer(out), 0);
  av_packet_free(&packet);
  avcodec_free_context(&encoder);
  avio_closep(&out->pb);
  avformat_free_context(out);
  avformat_close_input(&in);
}

// -an, -sn and -dn leave out every stream of their kind; --map picks
// streams by ffmpeg's specifiers, "-" leaves some out, "?" lets one match
// none; the cleaned video is always written. A map that cannot be met is
// refused before anything is written.
TEST(ProgramStreams, StreamsAreChosenAsFfmpegChoosesThem) {
  const std::string folder = FreshFolder("streams-chosen");
  WriteBytes(folder + "/lines.srt", kLines);
  const std::string in = folder + "/in.mkv";
  vasquil_test::WriteClip(
      in, 2, {440, 880}, {folder + "/lines.srt"},
      {"-c:v", "libx264", "-c:a", "aac", "-c:s", "srt", "-metadata:s:a:1", "language=fre"});
  // An MP4 with chapters has a chapter text track, a data stream that
  // Matroska cannot hold.
  const std::string film = folder + "/film.mp4";
  WriteBytes(folder + "/chapters.txt",
             ";FFMETADATA1\n[CHAPTER]\nTIMEBASE=1/1000\nSTART=0\nEND=2000\ntitle=One\n");
  vasquil_test::WriteClip(film, 2, {}, {folder + "/chapters.txt"}, {"-c:v", "libx264"}, 1);
  struct Case {
    std::string input;
    std::vector<std::string> options;
    std::string streams;  // codec_type,language a line each; empty: refused
    std::string says;     // the one line, or ""
  };
  const std::string out = folder + "/out.mkv";
  const Case cases[] = {
      {in, {}, "video\naudio\naudio,fre\nsubtitle\n", ""},
      {in, {"-an"}, "video\nsubtitle\n", ""},
      {in, {"-sn"}, "video\naudio\naudio,fre\n", ""},
      {in, {"-an", "-sn"}, "video\n", ""},
      {in, {"--no-sound"}, "video\nsubtitle\n", ""},
      {in, {"--map", "a:1"}, "video\naudio,fre\n", ""},
      {in, {"--map", "m:language:fre", "--map", "s"}, "video\naudio,fre\nsubtitle\n", ""},
      {in, {"--map", "0", "--map", "-a:1"}, "video\naudio\nsubtitle\n", ""},
      {in, {"--map=-0:s"}, "video\naudio\naudio,fre\n", ""},
      {in, {"--map", "2"}, "video\naudio,fre\n", ""},
      {in, {"--map", "v"}, "video\n", ""},
      {in, {"--map", "s:5?"}, "video\n", ""},
      {in, {"--map", "a", "-an"}, "video\n", ""},
      {in, {"--map", "s:5"}, "", "--map s:5: no stream of " + in + " matches"},
      {in, {"--map", "a:b:c"}, "", "--map a:b:c: not a stream specifier"},
      {in, {"--map", "1:a"}, "", "--map 1:a: expected a stream of the one input"},
      {in, {"--map", ""}, "", "--map needs a value"},
      {film, {}, "video\n", out + ": MKV cannot hold the bin_data data of stream 1; left out"},
      {film, {"-dn"}, "video\n", ""},
  };
  for (const Case& c : cases) {
    std::string shown = c.input;
    for (const std::string& option : c.options) shown += " " + option;
    SCOPED_TRACE(shown);
    WriteBytes(out, "an earlier output");
    std::vector<std::string> arguments = {c.input, out, "-y"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const auto run = RunVasquil(arguments);
    if (c.streams.empty()) {
      EXPECT_EQ(run.status, 2) << run.errors;
      EXPECT_EQ(ReadBytes(out), "an earlier output");
    } else {
      ASSERT_EQ(run.status, 0) << run.errors;
      EXPECT_EQ(Probe(out, "stream=codec_type:stream_tags=language"), c.streams);
    }
    if (c.streams.empty()) {
      EXPECT_EQ(run.errors.rfind("vasquil: " + c.says, 0), 0u) << run.errors;
      EXPECT_EQ(run.errors.find('\n'), run.errors.size() - 1) << run.errors;
    } else {
      EXPECT_EQ(run.errors, c.says.empty() ? "" : "vasquil: " + c.says + "\n");
    }
  }
}

// What ffmpeg decodes of a file's first subtitle stream, as SubRip.
std::string SubtitleText(const std::string& path) {
  return Ffmpeg({"ffmpeg", "-v", "error", "-i", path, "-map", "0:s:0", "-f", "srt", "-"});
}

// Text subtitles that the output's container cannot hold are written in a
// text form it holds, with their times and text; subtitles that no form of
// it holds (bitmaps in MP4, any subtitles in AVI) are left out with a line.
TEST(ProgramStreams, SubtitlesTakeAFormTheContainerHolds) {
  const std::string folder = FreshFolder("streams-subtitles");
  WriteBytes(folder + "/lines.srt", kLines);
  // No B-frames and no sound: the file's times start at 0 in every container.
  for (const auto& [name, form] : {std::pair<std::string, std::string>{"text.mp4", "mov_text"},
                                   {"srt.mkv", "srt"},
                                   {"ass.mkv", "ass"}}) {
    vasquil_test::WriteClip(folder + "/" + name, 6, {}, {folder + "/lines.srt"},
                            {"-c:v", "libx264", "-bf", "0", "-c:s", form});
  }
  vasquil_test::WriteClip(folder + "/video.mkv", 2, {}, {}, {"-c:v", "libx264", "-bf", "0"});
  AddBitmapSubtitle(folder + "/video.mkv", folder + "/bitmap.mkv");
  if (testing::Test::HasFatalFailure()) return;
  ASSERT_EQ(Probe(folder + "/bitmap.mkv", "stream=codec_name"), "h264\ndvb_subtitle\n");

  struct Case {
    std::string input, output;
    std::vector<std::string> options;
    std::string codec;  // the output's subtitle codec; empty: none
    std::string says;   // the one line after the output's name, or ""
    std::string text;   // the subtitles as SubRip; empty: as the input's
  };
  const std::string of2 = " subtitles of stream 1; ";
  const Case cases[] = {
      {"text.mp4",
       "out.mkv",
       {},
       "ass",
       "MKV cannot hold the mov_text" + of2 + "written as ass",
       ""},
      {"srt.mkv",
       "out.mp4",
       {},
       "mov_text",
       "MP4 cannot hold the subrip" + of2 + "written as mov_text",
       ""},
      {"ass.mkv",
       "out.mp4",
       {},
       "mov_text",
       "MP4 cannot hold the ass" + of2 + "written as mov_text",
       ""},
      {"ass.mkv", "out.mkv", {}, "ass", "", ""},
      {"text.mp4", "out.mp4", {}, "mov_text", "", ""},
      {"srt.mkv", "out.avi", {}, "", "AVI cannot hold the subrip" + of2 + "left out", ""},
      {"bitmap.mkv", "out.mp4", {}, "", "MP4 cannot hold the dvb_subtitle" + of2 + "left out", ""},
      {"bitmap.mkv", "out.mkv", {}, "dvb_subtitle", "", ""},
      {"text.mp4", "out.mkv", {"-sn"}, "", "", ""},
      // A part: the lines within it, cut to it, converted.
      {"text.mp4",
       "out.mkv",
       {"--start", "1", "--duration", "3"},
       "ass",
       "MKV cannot hold the mov_text" + of2 + "written as ass",
       "1\n00:00:00,000 --> 00:00:01,500\nHello\n\n2\n00:00:02,000 --> 00:00:03,000\nWorld\n\n"},
  };
  for (const Case& c : cases) {
    std::string shown = c.input + " -> " + c.output;
    for (const std::string& option : c.options) shown += " " + option;
    SCOPED_TRACE(shown);
    const std::string out = folder + "/" + c.output;
    std::vector<std::string> arguments = {folder + "/" + c.input, out, "-y"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const auto run = RunVasquil(arguments);
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.errors, c.says.empty() ? "" : "vasquil: " + out + ": " + c.says + "\n");
    EXPECT_EQ(Probe(out, "stream=codec_name"), "h264\n" + (c.codec.empty() ? "" : c.codec + "\n"));
    if (c.codec.empty() || c.codec == "dvb_subtitle") continue;
    EXPECT_EQ(SubtitleText(out), c.text.empty() ? std::string(kLines) : c.text);
  }
}

}  // namespace
