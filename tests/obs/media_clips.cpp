/*
 * Builds an ffmpeg command line for a synthetic clip, runs it as a child process, and decodes
 * clips back into plain byte planes with libavformat and libavcodec. MakeClip turns its settings
 * into a filter chain plus a choice of encoder and container, and hands the arguments to
 * RunProgram. ReadFrames feeds the packets of one video stream to a decoder and stores each
 * decoded picture through Packed. The functions share no state, and failures come back as false
 * with a message in *error.
 */
#include "media_clips.h"

#include <spawn.h>
#include <sys/wait.h>

#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
}

extern char** environ;

namespace vasquil_obs_test {

bool RunProgram(const std::vector<std::string>& arguments, std::string* error) {
  // The pointers borrow the strings in `arguments`, which must hold at least the program's name.
  // The list ends with a null pointer because that is how the child finds the end of its
  // arguments.
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t pid;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
    *error = "cannot run " + arguments[0];
    return false;
  }
  int status = 0;
  // A child killed by a signal has no exit code, so WIFEXITED has to hold before WEXITSTATUS means
  // anything.
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    *error = arguments[0] + " failed";
    for (const std::string& argument : arguments) *error += " " + argument;
    return false;
  }
  return true;
}

bool MakeClip(const std::string& path, const ClipMaking& making, std::string* error) {
  const std::string& format = making.pixelFormat;
  const std::string size = std::to_string(making.width) + "x" + std::to_string(making.height);
  std::string filters = "noise=alls=30:allf=t";
  if (making.alpha) {
    // geq names the planes of the format it works on.
    const bool rgb =
        format.find("rgb") != std::string::npos || format.find("bgr") != std::string::npos;
    // The colour planes pass through geq unchanged and only alpha is computed: at X=10, Y=3 it is
    // (370 + 33) mod 256 = 147. Stepping one pixel right adds 37, so a shifted or swapped alpha
    // plane shows up in a comparison.
    filters += rgb ? ",format=gbrap,geq=r='r(X,Y)':g='g(X,Y)':b='b(X,Y)':a='mod(X*37+Y*11,256)'"
                   : ",format=yuva444p,geq=lum='lum(X,Y)':cb='cb(X,Y)':cr='cr(X,Y)':"
                     "a='mod(X*37+Y*11,256)'";
  }
  // The wanted layout comes last in the chain, since the alpha step leaves the picture in gbrap or
  // yuva444p.
  filters += ",format=" + format;
  std::vector<std::string> arguments = {"ffmpeg",
                                        "-v",
                                        "error",
                                        "-nostdin",
                                        "-y",
                                        "-f",
                                        "lavfi",
                                        "-i",
                                        "testsrc2=size=" + size + ":rate=30",
                                        "-frames:v",
                                        std::to_string(making.frames),
                                        "-vf",
                                        filters};
  if (making.matrix.empty()) {
    arguments.insert(arguments.end(), {"-c:v", "rawvideo", "-f", "nut", path});
  } else {
    const bool packed =
        format == "nv12" || format == "yuyv422" || format == "uyvy422" || format == "yvyu422";
    arguments.insert(arguments.end(),
                     {"-colorspace", making.matrix, "-color_range", making.range, "-c:v",
                      packed ? "rawvideo" : "ffv1", "-f", "matroska", path});
  }
  return RunProgram(arguments, error);
}

namespace {

// The ffmpeg free functions take the address of a pointer and null it. Here that is only the
// deleter's own parameter, which unique_ptr has already given up.
struct InputCloser {
  void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
struct DecoderFreer {
  void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct FrameFreer {
  void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketFreer {
  void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};

// Copies the visible bytes of each plane and leaves out the padding that linesize may include.
// Planes 1 and 2 have their height shifted by the format's chroma subsampling, rounded up: 17 rows
// of yuv420p give 9 chroma rows. A fourth plane, alpha, keeps the full height, and RGB planes do
// too because their shift is 0.
ClipFrame Packed(const AVFrame& frame) {
  ClipFrame clip;
  clip.format = frame.format;
  clip.width = frame.width;
  clip.height = frame.height;
  const auto format = static_cast<AVPixelFormat>(frame.format);
  const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(format);
  for (int plane = 0; plane < av_pix_fmt_count_planes(format); ++plane) {
    const int rowBytes = av_image_get_linesize(format, frame.width, plane);
    const int rows = plane == 1 || plane == 2
                         ? AV_CEIL_RSHIFT(frame.height, descriptor->log2_chroma_h)
                         : frame.height;
    std::vector<uint8_t> bytes(size_t(rowBytes) * size_t(rows));
    av_image_copy_plane(bytes.data(), rowBytes, frame.data[plane], frame.linesize[plane], rowBytes,
                        rows);
    clip.planes.push_back(std::move(bytes));
  }
  return clip;
}

}  // namespace

bool ReadFrames(const std::string& path, std::vector<ClipFrame>* frames, std::string* error) {
  frames->clear();
  AVFormatContext* opened = nullptr;
  if (avformat_open_input(&opened, path.c_str(), nullptr, nullptr) < 0) {
    *error = "cannot open " + path;
    return false;
  }
  // Ownership starts only here, because avformat_open_input frees the context itself when it
  // fails.
  std::unique_ptr<AVFormatContext, InputCloser> input(opened);
  if (avformat_find_stream_info(input.get(), nullptr) < 0) {
    *error = "cannot read " + path;
    return false;
  }
  const int stream = av_find_best_stream(input.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (stream < 0) {
    *error = "no video in " + path;
    return false;
  }
  const AVCodecParameters* parameters = input->streams[stream]->codecpar;
  const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
  std::unique_ptr<AVCodecContext, DecoderFreer> decoder(avcodec_alloc_context3(codec));
  if (!decoder || avcodec_parameters_to_context(decoder.get(), parameters) < 0 ||
      avcodec_open2(decoder.get(), codec, nullptr) < 0) {
    *error = "cannot decode " + path;
    return false;
  }
  std::unique_ptr<AVFrame, FrameFreer> frame(av_frame_alloc());
  std::unique_ptr<AVPacket, PacketFreer> packet(av_packet_alloc());
  // One packet may yield no frame or several, so this receives until the decoder has nothing more
  // to give for now.
  auto drain = [&] {
    while (avcodec_receive_frame(decoder.get(), frame.get()) == 0) {
      frames->push_back(Packed(*frame));
      av_frame_unref(frame.get());
    }
  };
  while (av_read_frame(input.get(), packet.get()) >= 0) {
    if (packet->stream_index == stream) avcodec_send_packet(decoder.get(), packet.get());
    av_packet_unref(packet.get());
    drain();
  }
  // A null packet tells the decoder that the input has ended. Without it, frames the decoder still
  // holds back would be missing from the end of the result.
  avcodec_send_packet(decoder.get(), nullptr);
  drain();
  return true;
}

}  // namespace vasquil_obs_test
