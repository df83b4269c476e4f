// libobs started headless in the test program, on a display of the test's
// own with Mesa's software renderer: OBS's media source (obs-ffmpeg) and the
// Vasquil plugin loaded as OBS loads them, and a capturing filter of the
// test's own that keeps a copy of every frame it is handed.
#pragma once

#include <obs.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "private_display.h"

namespace vasquil_obs_test {

struct CapturedFrame {
  video_format format = VIDEO_FORMAT_NONE;
  uint32_t width = 0;
  uint32_t height = 0;
  bool fullRange = false;
  float matrix[16] = {};
  uint64_t timestamp = 0;
  // Each plane's visible bytes, rows packed one after the other.
  std::vector<std::vector<uint8_t>> planes;
};

// The planes, the bytes of a row and the rows of each, of an OBS format; 0
// planes for a format the tests do not know.
struct PlaneShape {
  int planes = 0;
  size_t rowBytes[4] = {};
  uint32_t rows[4] = {};
};
PlaneShape ShapeOf(video_format format, uint32_t width, uint32_t height);

// What one capturing filter has seen.
class FrameCapture {
 public:
  void Add(const obs_source_frame& frame);
  std::vector<CapturedFrame> Take();
  size_t count();

 private:
  std::mutex lock_;
  std::vector<CapturedFrame> frames_;
};

class ObsSession {
 public:
  // Null, with the reason, where libobs does not start.
  static std::unique_ptr<ObsSession> Start(std::string* error);
  // Shuts libobs down; leaks() then holds what it still had allocated.
  void Shutdown();
  ~ObsSession();

  static constexpr const char* kCaptureId = "vasquil_test_capture";
  static constexpr const char* kFramesId = "vasquil_test_frames";
  static constexpr uint32_t kCanvasWidth = 320;
  static constexpr uint32_t kCanvasHeight = 180;
  static FrameCapture* CaptureOf(obs_source_t* filter);

  // Plays `clip` through OBS's media source, with `filters` (made by the
  // caller, attached in order) on it, until the clip ends or `timeoutSeconds`
  // pass; `during`, when given, runs once after `atFrames` frames reached the
  // first filter. False where the clip did not end in time.
  struct Play {
    std::string clip;
    std::vector<obs_source_t*> filters;
    double timeoutSeconds = 30;
    size_t atFrames = 0;
    void (*during)(void* context) = nullptr;
    void* context = nullptr;
  };
  bool PlayClip(const Play& play, std::string* error);

  // Hands `frames` to a source of the test's own, one every 40 ms, with
  // `filters` on it, as a webcam's driver hands frames to OBS.
  bool PlayFrames(const std::vector<obs_source_frame>& frames,
                  const std::vector<obs_source_t*>& filters, std::string* error);

  // The canvas's centre pixel, blue, green, red, alpha, as OBS renders
  // `frame` handed over again and again by a source of the test's own that
  // fills the canvas.
  bool RenderedCentre(const obs_source_frame& frame, uint8_t bgra[4], std::string* error);

  // OBS's log lines since the start that hold `text`.
  size_t LogLinesWith(const std::string& text);

  long leaksAtShutdown() const { return leaks_; }

 private:
  ObsSession() = default;
  std::unique_ptr<PrivateDisplay> display_;
  void* xDisplay_ = nullptr;
  bool started_ = false;
  long leaks_ = -1;
};

}  // namespace vasquil_obs_test
