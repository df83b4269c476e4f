// Pictures on disk, read and written with stb: PNG, JPEG, BMP, TGA (and the
// other formats stb knows) in, PNG or BMP out.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vasquil_cli {

// Rows top first, 4 bytes a pixel in the order blue, green, red, alpha: the
// byte order of the filter's pixel words, and of ffmpeg's "bgra".
struct Picture {
  int32_t width = 0;
  int32_t height = 0;
  bool hasAlpha = false;
  std::vector<uint8_t> bgra;
};

// Reads only the header: false when the file is no picture stb can read.
bool ProbePicture(const std::string& path, int32_t* width, int32_t* height);
bool ReadPicture(const std::string& path, Picture* picture, std::string* error);

// True for the names WritePicture can write (.png, .bmp, any case).
bool IsPictureOutputName(const std::string& path);
// Writes by the extension of `formatName`, which may differ from `path` (a
// temporary file keeps its target's format).
bool WritePicture(const std::string& path, const std::string& formatName, const Picture& picture,
                  std::string* error);

}  // namespace vasquil_cli
