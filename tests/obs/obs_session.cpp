/*
 * Runs libobs inside the test process on a private X display, plays clips or hand-made frames
 * through filters, and hands back what came out. Start brings up the display, libobs, its video
 * and audio, two sources defined here and then the modules; Shutdown and the destructor take it
 * down again. PlayClip and PlayFrames hang the caller's filters on a private source shown on
 * output channel 0, where a capture filter copies passing frames into its FrameCapture.
 * RenderedCentre reads the composed canvas instead. Log lines go to a process-wide list that
 * LogLinesWith searches.
 */
#include "obs_session.h"

#include <X11/Xlib.h>
#include <dlfcn.h>
#include <obs-nix-platform.h>
#include <util/base.h>
#include <util/bmem.h>
#include <util/platform.h>

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace vasquil_obs_test {

// Gives the unpadded bytes per row and the row count of each plane. Halved sizes round up so that
// an odd edge keeps its chroma: 33x17 in I420 is one plane of 33 bytes by 17 rows and two of 17 by
// 9.
PlaneShape ShapeOf(video_format format, uint32_t width, uint32_t height) {
  PlaneShape shape;
  const uint32_t halfWidth = (width + 1) / 2, halfHeight = (height + 1) / 2;
  // Each call overwrites the plane count with its own index plus one, so planes must be set in
  // rising order for the count to end up right.
  auto set = [&shape](int plane, size_t bytes, uint32_t rows) {
    shape.rowBytes[plane] = bytes;
    shape.rows[plane] = rows;
    shape.planes = plane + 1;
  };
  switch (format) {
    case VIDEO_FORMAT_I420:
    case VIDEO_FORMAT_I40A:
      set(0, width, height);
      set(1, halfWidth, halfHeight);
      set(2, halfWidth, halfHeight);
      if (format == VIDEO_FORMAT_I40A) set(3, width, height);
      break;
    case VIDEO_FORMAT_I010:
      set(0, 2 * width, height);
      set(1, 2 * halfWidth, halfHeight);
      set(2, 2 * halfWidth, halfHeight);
      break;
    // The second plane interleaves both chroma samples, so its rows hold two bytes per chroma
    // position: 34 bytes for a width of 33. P010 doubles that to 68, with two bytes per sample.
    case VIDEO_FORMAT_NV12:
      set(0, width, height);
      set(1, 2 * halfWidth, halfHeight);
      break;
    case VIDEO_FORMAT_P010:
      set(0, 2 * width, height);
      set(1, 4 * halfWidth, halfHeight);
      break;
    case VIDEO_FORMAT_I422:
    case VIDEO_FORMAT_I42A:
      set(0, width, height);
      set(1, halfWidth, height);
      set(2, halfWidth, height);
      if (format == VIDEO_FORMAT_I42A) set(3, width, height);
      break;
    case VIDEO_FORMAT_I210:
      set(0, 2 * width, height);
      set(1, 2 * halfWidth, height);
      set(2, 2 * halfWidth, height);
      break;
    case VIDEO_FORMAT_I444:
    case VIDEO_FORMAT_YUVA:
      for (int plane = 0; plane < (format == VIDEO_FORMAT_YUVA ? 4 : 3); ++plane) {
        set(plane, width, height);
      }
      break;
    case VIDEO_FORMAT_I412:
    case VIDEO_FORMAT_YA2L:
      for (int plane = 0; plane < (format == VIDEO_FORMAT_YA2L ? 4 : 3); ++plane) {
        set(plane, 2 * width, height);
      }
      break;
    // Four bytes carry two pixels, so an odd width is filled up to a whole pair: 33 pixels take 4
    // * 17 = 68 bytes.
    case VIDEO_FORMAT_YVYU:
    case VIDEO_FORMAT_YUY2:
    case VIDEO_FORMAT_UYVY:
      set(0, 4 * halfWidth, height);
      break;
    case VIDEO_FORMAT_RGBA:
    case VIDEO_FORMAT_BGRA:
    case VIDEO_FORMAT_BGRX:
    case VIDEO_FORMAT_AYUV:
      set(0, 4 * width, height);
      break;
    case VIDEO_FORMAT_BGR3:
      set(0, 3 * width, height);
      break;
    case VIDEO_FORMAT_Y800:
      set(0, width, height);
      break;
    case VIDEO_FORMAT_NONE:
      break;
  }
  return shape;
}

// Makes a deep copy, since the frame and its planes belong to libobs and are not kept for the
// filter. The pixels are copied before the lock is taken, so a thread polling count() waits only
// for the final push.
void FrameCapture::Add(const obs_source_frame& frame) {
  CapturedFrame copy;
  copy.format = frame.format;
  copy.width = frame.width;
  copy.height = frame.height;
  copy.fullRange = frame.full_range;
  std::memcpy(copy.matrix, frame.color_matrix, sizeof copy.matrix);
  copy.timestamp = frame.timestamp;
  const PlaneShape shape = ShapeOf(frame.format, frame.width, frame.height);
  for (int plane = 0; plane < shape.planes; ++plane) {
    std::vector<uint8_t> bytes(shape.rowBytes[plane] * shape.rows[plane]);
    for (uint32_t row = 0; row < shape.rows[plane]; ++row) {
      // The source advances by linesize, which may include padding, while the copy advances by
      // rowBytes. Captured planes can therefore be compared byte for byte whatever the stride was.
      std::memcpy(bytes.data() + row * shape.rowBytes[plane],
                  frame.data[plane] + size_t(row) * frame.linesize[plane], shape.rowBytes[plane]);
    }
    copy.planes.push_back(std::move(bytes));
  }
  std::lock_guard<std::mutex> guard(lock_);
  frames_.push_back(std::move(copy));
}

// Moving out of the vector leaves it empty, so count() starts again from zero and the next Take
// returns only frames added since.
std::vector<CapturedFrame> FrameCapture::Take() {
  std::lock_guard<std::mutex> guard(lock_);
  return std::move(frames_);
}

size_t FrameCapture::count() {
  std::lock_guard<std::mutex> guard(lock_);
  return frames_.size();
}

namespace {

obs_source_info CaptureDescription() {
  obs_source_info info = {};
  info.id = ObsSession::kCaptureId;
  info.type = OBS_SOURCE_TYPE_FILTER;
  info.output_flags = OBS_SOURCE_VIDEO | OBS_SOURCE_ASYNC;
  info.get_name = [](void*) { return "Frame capture"; };
  // The FrameCapture becomes the filter's data, which is what CaptureOf returns. The destroy
  // callback deletes it, so that pointer is valid only while the filter exists.
  info.create = [](obs_data_t*, obs_source_t*) -> void* { return new FrameCapture; };
  info.destroy = [](void* data) { delete static_cast<FrameCapture*>(data); };
  info.filter_video = [](void* data, obs_source_frame* frame) {
    if (frame != nullptr) static_cast<FrameCapture*>(data)->Add(*frame);
    // The same frame is passed on untouched, so capture filters can stand before and after another
    // filter without changing what it sees.
    return frame;
  };
  return info;
}

obs_source_info FramesDescription() {
  obs_source_info info = {};
  info.id = ObsSession::kFramesId;
  info.type = OBS_SOURCE_TYPE_INPUT;
  info.output_flags = OBS_SOURCE_ASYNC_VIDEO;
  info.get_name = [](void*) { return "Test frames"; };
  // The source's own handle serves as its data, so nothing is allocated and destroy has nothing to
  // free. Its frames are pushed in from outside with obs_source_output_video.
  info.create = [](obs_data_t*, obs_source_t* source) -> void* { return source; };
  info.destroy = [](void*) {};
  return info;
}

// The log handler is set for the whole process, so the lines are too. Nothing empties the list,
// and lines from successive sessions add up.
std::mutex logLock;
std::vector<std::string> logLines;

void KeepLogLine(int level, const char* format, va_list arguments, void*) {
  char line[4096];
  std::vsnprintf(line, sizeof line, format, arguments);
  // Lower levels are more severe in libobs, so this echoes errors and warnings. Info and debug
  // lines are only stored, cut to 4095 characters like the rest.
  if (level <= LOG_WARNING) std::fprintf(stderr, "OBS: %s\n", line);
  std::lock_guard<std::mutex> guard(logLock);
  logLines.emplace_back(line);
}

bool LoadModule(const std::string& file, const std::string& data, std::string* error) {
  // Kept mapped after OBS unloads it, so that a leak report at the
  // program's end can name the module's code.
  dlopen(file.c_str(), RTLD_NOW | RTLD_NODELETE);
  obs_module_t* module = nullptr;
  if (obs_open_module(&module, file.c_str(), data.c_str()) != MODULE_SUCCESS) {
    *error = "cannot open the OBS module " + file;
    return false;
  }
  if (!obs_init_module(module)) {
    *error = "the OBS module " + file + " does not load";
    return false;
  }
  return true;
}

}  // namespace

FrameCapture* ObsSession::CaptureOf(obs_source_t* filter) {
  return static_cast<FrameCapture*>(obs_obj_get_data(filter));
}

// Any early return destroys the session, and its destructor undoes just what was reached: started_
// decides whether libobs is shut down, and xDisplay_ whether the connection is closed.
std::unique_ptr<ObsSession> ObsSession::Start(std::string* error) {
  std::unique_ptr<ObsSession> session(new ObsSession);
  session->display_ = PrivateDisplay::Start(error);
  if (!session->display_) return nullptr;
  // Both variables are set before any graphics code loads, because GL and X clients read them when
  // they start. The second makes Mesa render in software, so no GPU is needed.
  setenv("DISPLAY", session->display_->name().c_str(), 1);
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
  Display* display = XOpenDisplay(session->display_->name().c_str());
  if (display == nullptr) {
    *error = "cannot open the display " + session->display_->name();
    return nullptr;
  }
  session->xDisplay_ = display;
  // The platform and its display have to be known before obs_startup, which already uses them. The
  // log handler is also installed first, so that startup messages are kept.
  obs_set_nix_platform(OBS_NIX_PLATFORM_X11_EGL);
  obs_set_nix_platform_display(display);
  base_set_log_handler(KeepLogLine, nullptr);
  if (!obs_startup("en-US", nullptr, nullptr)) {
    *error = "obs_startup failed";
    return nullptr;
  }
  session->started_ = true;
  obs_video_info video = {};
  video.graphics_module = "libobs-opengl";
  // Twice the clips' rate, so that every frame of a clip is shown.
  video.fps_num = 60;
  video.fps_den = 1;
  video.base_width = video.output_width = kCanvasWidth;
  video.base_height = video.output_height = kCanvasHeight;
  // KeepCentre relies on this format when it steps four bytes per pixel.
  video.output_format = VIDEO_FORMAT_BGRA;
  video.gpu_conversion = true;
  video.colorspace = VIDEO_CS_709;
  video.range = VIDEO_RANGE_PARTIAL;
  video.scale_type = OBS_SCALE_BICUBIC;
  if (obs_reset_video(&video) != OBS_VIDEO_SUCCESS) {
    *error = "libobs has no video on " + session->display_->name();
    return nullptr;
  }
  obs_audio_info audio = {48000, SPEAKERS_STEREO};
  if (!obs_reset_audio(&audio)) {
    *error = "libobs has no audio";
    return nullptr;
  }
  static const obs_source_info capture = CaptureDescription();
  obs_register_source(&capture);
  static const obs_source_info frames = FramesDescription();
  obs_register_source(&frames);
  // The first module provides the "ffmpeg_source" that PlayClip creates. The post-load step below
  // runs once both modules are in, so that either can find what the other registered.
  if (!LoadModule(VASQUIL_OBS_FFMPEG_MODULE, VASQUIL_OBS_FFMPEG_DATA, error) ||
      !LoadModule(VASQUIL_OBS_PLUGIN_FILE, VASQUIL_OBS_PLUGIN_DATA, error)) {
    return nullptr;
  }
  obs_post_load_modules();
  return session;
}

// Safe to repeat, as started_ turns false on the first run. The allocations are counted only after
// obs_shutdown has freed libobs's own, so what remains was never released.
void ObsSession::Shutdown() {
  if (!started_) return;
  obs_set_output_source(0, nullptr);
  obs_shutdown();
  started_ = false;
  leaks_ = bnum_allocs();
}

ObsSession::~ObsSession() {
  Shutdown();
  // The connection closes after libobs has stopped using it. The private display itself is a
  // member and goes later still, once this body has finished.
  if (xDisplay_ != nullptr) XCloseDisplay(static_cast<Display*>(xDisplay_));
}

// Plays the clip in real time and blocks until it ends, fails or times out. The filters are only
// borrowed: they are attached for this run and removed after it, and the caller's references stay
// valid.
bool ObsSession::PlayClip(const Play& play, std::string* error) {
  obs_data_t* settings = obs_data_create();
  obs_data_set_bool(settings, "is_local_file", true);
  obs_data_set_string(settings, "local_file", play.clip.c_str());
  // A looping clip would never reach the ended state that the loop below waits for.
  obs_data_set_bool(settings, "looping", false);
  obs_data_set_bool(settings, "restart_on_activate", false);
  obs_data_set_bool(settings, "hw_decode", false);
  obs_data_set_bool(settings, "close_when_inactive", false);
  obs_source_t* media = obs_source_create_private("ffmpeg_source", "clip", settings);
  obs_data_release(settings);
  if (media == nullptr) {
    *error = "no media source";
    return false;
  }
  for (obs_source_t* filter : play.filters) obs_source_filter_add(media, filter);
  obs_set_output_source(0, media);

  FrameCapture* first = nullptr;
  for (obs_source_t* filter : play.filters) {
    // The first capture filter in the list is the frame counter for `during`. Without one, the
    // callback is not called at all.
    if (std::strcmp(obs_source_get_id(filter), kCaptureId) == 0) {
      first = CaptureOf(filter);
      break;
    }
  }
  const auto start = std::chrono::steady_clock::now();
  // Starting `called` as true when there is no callback keeps the loop from calling a null
  // pointer.
  bool ended = false, called = play.during == nullptr;
  while (std::chrono::steady_clock::now() - start <
         std::chrono::duration<double>(play.timeoutSeconds)) {
    // The count is polled about every 5 ms, so `during` runs once at or shortly after atFrames:
    // with atFrames at 3, it may find 4 frames captured.
    if (!called && first != nullptr && first->count() >= play.atFrames) {
      play.during(play.context);
      called = true;
    }
    const obs_media_state state = obs_source_media_get_state(media);
    if (state == OBS_MEDIA_STATE_ENDED || state == OBS_MEDIA_STATE_ERROR) {
      // Only a real end counts as success; an error state or a timeout leaves `ended` false.
      ended = state == OBS_MEDIA_STATE_ENDED;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // The last frame is shown a tick after the clip's end.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  obs_set_output_source(0, nullptr);
  // Detaching drops the source's hold on the filters, so they can be used for another play and
  // their captured frames outlive this source.
  for (obs_source_t* filter : play.filters) obs_source_filter_remove(media, filter);
  obs_source_release(media);
  if (!ended) *error = "the clip " + play.clip + " did not play to its end";
  return ended;
}

}  // namespace vasquil_obs_test

namespace vasquil_obs_test {

bool ObsSession::PlayFrames(const std::vector<obs_source_frame>& frames,
                            const std::vector<obs_source_t*>& filters, std::string* error) {
  obs_source_t* source = obs_source_create_private(kFramesId, "frames", nullptr);
  if (source == nullptr) {
    *error = "no source of the test's own";
    return false;
  }
  for (obs_source_t* filter : filters) obs_source_filter_add(source, filter);
  obs_set_output_source(0, source);
  // The loop variable is a copy so that the timestamp can be set while the caller's frames stay
  // const. Only the struct is copied; its plane pointers still refer to the caller's pixels.
  for (obs_source_frame frame : frames) {
    frame.timestamp = os_gettime_ns();
    obs_source_output_video(source, &frame);
    // At 60 ticks a second, 40 ms is about 2.4 ticks, so each frame stays current for at least two
    // and is not skipped.
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  obs_set_output_source(0, nullptr);
  for (obs_source_t* filter : filters) obs_source_filter_remove(source, filter);
  obs_source_release(source);
  return true;
}

namespace {

// Written by KeepCentre as libobs delivers frames and read by the test's thread, hence the lock.
struct RenderedPixel {
  std::mutex lock;
  uint8_t bgra[4] = {};
  int frames = 0;
};

// Finds the middle pixel by row stride and then by four bytes per pixel. Each call overwrites the
// last one, so the newest rendered frame wins.
void KeepCentre(void* param, video_data* frame) {
  auto& pixel = *static_cast<RenderedPixel*>(param);
  const uint8_t* centre = frame->data[0] +
                          size_t(ObsSession::kCanvasHeight / 2) * frame->linesize[0] +
                          size_t(ObsSession::kCanvasWidth / 2) * 4;
  std::lock_guard<std::mutex> guard(pixel.lock);
  std::memcpy(pixel.bgra, centre, 4);
  ++pixel.frames;
}

}  // namespace

bool ObsSession::RenderedCentre(const obs_source_frame& frame, uint8_t bgra[4],
                                std::string* error) {
  obs_source_t* source = obs_source_create_private(kFramesId, "rendered", nullptr);
  obs_set_output_source(0, source);
  RenderedPixel pixel;
  for (int i = 0; i < 10; ++i) {
    obs_source_frame shown = frame;
    shown.timestamp = os_gettime_ns();
    obs_source_output_video(source, &shown);
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    // The callback is added only after five rounds, about 200 ms, so canvases rendered before the
    // source appeared are not sampled. The remaining five rounds leave another 200 ms for it to be
    // called.
    if (i == 4) obs_add_raw_video_callback(nullptr, KeepCentre, &pixel);
  }
  // This has to come before `pixel` goes out of scope, since the callback writes into that local.
  // Removal matches on the same function and parameter pair that was added.
  obs_remove_raw_video_callback(KeepCentre, &pixel);
  obs_set_output_source(0, nullptr);
  obs_source_release(source);
  std::lock_guard<std::mutex> guard(pixel.lock);
  // If no frame arrived, these are the initial zeros, and only the false result tells them from a
  // black, transparent pixel.
  std::memcpy(bgra, pixel.bgra, 4);
  if (pixel.frames == 0) *error = "OBS rendered no frame";
  return pixel.frames > 0;
}

// Counts lines, not occurrences: a line that holds the text twice adds one. An empty text matches
// every line.
size_t ObsSession::LogLinesWith(const std::string& text) {
  std::lock_guard<std::mutex> guard(logLock);
  size_t count = 0;
  for (const std::string& line : logLines) count += line.find(text) != std::string::npos ? 1 : 0;
  return count;
}

}  // namespace vasquil_obs_test
