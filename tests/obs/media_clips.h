// Clips made at test time with ffmpeg's program, the tool run on them, and
// their frames read back with ffmpeg's libraries, each plane's visible bytes
// packed row after row as the capturing filter keeps OBS's frames.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vasquil_obs_test {

struct ClipFrame {
  int format = -1;  // AVPixelFormat
  int width = 0;
  int height = 0;
  std::vector<std::vector<uint8_t>> planes;
};

// Runs a program from its argument vector; true where it exits with 0.
bool RunProgram(const std::vector<std::string>& arguments, std::string* error);

struct ClipMaking {
  std::string pixelFormat;  // ffmpeg's name
  int width = 33;
  int height = 17;
  int frames = 8;
  bool alpha = false;  // an alpha channel that varies across the picture
  // YUV's colour tags, which only Matroska of the containers that hold
  // these layouts keeps: its clips are FFV1, or raw for layouts FFV1 lacks.
  // Empty for a raw clip in NUT, untagged.
  std::string matrix;
  std::string range;
};

// A lossless clip of `frames` frames at 30 a second: ffmpeg's moving test
// picture with noise that changes every frame, so that no two frames are
// alike.
bool MakeClip(const std::string& path, const ClipMaking& making, std::string* error);

// Every frame of the file's video, in its own pixel format.
bool ReadFrames(const std::string& path, std::vector<ClipFrame>* frames, std::string* error);

}  // namespace vasquil_obs_test
