// ffmpeg's libraries log to standard error by themselves; the tool keeps
// their words instead: errors from the reading side mean damaged input, and
// the last error from the writing side explains a refusal.
#pragma once

#include <cstdint>
#include <string>

namespace vasquil_cli {

// Routes the libraries' log into this module; nothing reaches the terminal.
void CaptureLibraryLog();

// How many errors a demuxer or decoder has logged so far (any thread).
int64_t ReadingErrorCount();

// The size of the last picture refused for its size (the frame limit or
// an impossible size), when there was one since the last call.
bool RefusedPictureSize(int64_t* width, int64_t* height);

// The last error line a muxer or encoder logged, made printable; empty if none.
std::string LastWritingError();

}  // namespace vasquil_cli
