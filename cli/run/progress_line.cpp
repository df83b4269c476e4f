/*
 * Shows a run's progress by overwriting one terminal line. Update stores the count and redraws at
 * intervals, Draw formats it with the time since construction, and Finish draws a last time and
 * ends the line.
 */
#include "run/progress_line.h"

#include <cinttypes>

#if defined(_WIN32)
#include <io.h>
#define VASQUIL_ISATTY _isatty
#define VASQUIL_FILENO _fileno
#else
#include <unistd.h>
#define VASQUIL_ISATTY isatty
#define VASQUIL_FILENO fileno
#endif

namespace vasquil_cli {
namespace {

// Redrawing more often than this only costs time.
constexpr auto kRedrawInterval = std::chrono::milliseconds(200);

}  // namespace

ProgressLine::ProgressLine(std::FILE* stream, int64_t total)
    : stream_(stream), shown_(VASQUIL_ISATTY(VASQUIL_FILENO(stream)) != 0), total_(total) {}

std::string ProgressLine::Format(int64_t done, int64_t total, double seconds) {
  const double rate = seconds > 0 ? static_cast<double>(done) / seconds : 0;
  char text[128];
  if (total > 0 && rate > 0) {
    // Adding 0.5 rounds to the nearest second: 180 frames left at 45.2 a second give 4.48, cut to
    // 4 and shown as 0:04. A count past the total shows no time left.
    const int64_t left =
        done < total ? static_cast<int64_t>(static_cast<double>(total - done) / rate + 0.5) : 0;
    std::snprintf(text, sizeof text,
                  "frames %" PRId64 "/%" PRId64 ", %.1f fps, %" PRId64 ":%02" PRId64 " left", done,
                  total, rate, left / 60, left % 60);
  } else if (total > 0) {
    std::snprintf(text, sizeof text, "frames %" PRId64 "/%" PRId64 ", %.1f fps", done, total, rate);
  } else {
    std::snprintf(text, sizeof text, "frames %" PRId64 ", %.1f fps", done, rate);
  }
  return text;
}

void ProgressLine::Update(int64_t done) {
  done_ = done;
  if (!shown_) return;
  const auto now = Clock::now();
  if (now - lastDrawn_ < kRedrawInterval) return;
  lastDrawn_ = now;
  Draw();
}

void ProgressLine::Draw() {
  const double seconds = std::chrono::duration<double>(Clock::now() - start_).count();
  std::string text = Format(done_, total_, seconds);
  // Blanks over the rest of a longer line drawn before.
  const size_t length = text.size();
  // After a line of 40 characters, one of 38 gets two blanks; lastLength_ keeps the 38, without
  // the padding.
  if (length < lastLength_) text.append(lastLength_ - length, ' ');
  lastLength_ = length;
  std::fprintf(stream_, "\r%s", text.c_str());
  std::fflush(stream_);
}

void ProgressLine::Finish() {
  if (!shown_) return;
  // Drawn regardless of the interval, so the final count appears even if the last Update skipped
  // its redraw.
  Draw();
  std::fputc('\n', stream_);
  std::fflush(stream_);
}

}  // namespace vasquil_cli
