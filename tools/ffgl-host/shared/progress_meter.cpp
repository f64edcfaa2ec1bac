/*
 * Formats and draws a one-line render progress meter on a stdio stream. formatProgressLine builds
 * the text, and ProgressMeter counts frames through frameDone. When live, frameDone redraws
 * through draw at most once per kRedrawInterval, and also on the last expected frame. draw records
 * how long its line was, so clear can blank it and finish can replace it with the summary. When
 * not live nothing is ever drawn, so finish prints only the summary.
 */
#include "tools/ffgl-host/shared/progress_meter.h"

#include <algorithm>

namespace ffgl_host {

namespace {

constexpr int kBarWidth = 24;
constexpr auto kRedrawInterval = std::chrono::milliseconds(100);

}  // namespace

std::string formatProgressLine(std::uint32_t done, std::uint32_t expected, double elapsedSeconds) {
  // With no time elapsed the rate is zero rather than a division by zero.
  const double rate = elapsedSeconds > 0.0 ? done / elapsedSeconds : 0.0;
  char text[160];
  if (expected == 0) {
    std::snprintf(text, sizeof text, "%u frames  %.1f fps", done, rate);
    return text;
  }
  // Clamping keeps the bar within its width when more frames arrive than expected.
  const std::uint32_t shown = std::min(done, expected);
  // Widened to 64 bits so shown * kBarWidth cannot overflow; 45 of 90 gives 45 * 24 / 90 = 12
  // filled cells.
  const int filled = static_cast<int>(std::uint64_t{shown} * kBarWidth / expected);
  const std::string bar = std::string(static_cast<std::size_t>(filled), '#') +
                          std::string(static_cast<std::size_t>(kBarWidth - filled), '.');
  // Time left needs a rate: 45 frames left at 21.3 fps gives 2.1 s.
  if (rate > 0.0) {
    std::snprintf(text, sizeof text, "[%s] %u/%u frames  %.1f fps  %.1f s left", bar.c_str(), shown, expected, rate,
                  (expected - shown) / rate);
  } else {
    std::snprintf(text, sizeof text, "[%s] %u/%u frames", bar.c_str(), shown, expected);
  }
  return text;
}

ProgressMeter::ProgressMeter(std::FILE* stream, bool live, std::uint32_t expectedFrames)
    : stream_(stream),
      live_(live),
      expected_(expectedFrames),
      start_(std::chrono::steady_clock::now()),
      lastDraw_(start_ - kRedrawInterval) {}

void ProgressMeter::frameDone() {
  ++done_;
  if (!live_) return;
  const auto now = std::chrono::steady_clock::now();
  // Within the interval the redraw is skipped, except on the final expected frame, so the bar ends
  // full.
  if (now - lastDraw_ < kRedrawInterval && done_ != expected_) return;
  lastDraw_ = now;
  draw();
}

void ProgressMeter::draw() {
  const std::string line = formatProgressLine(done_, expected_, elapsedSeconds());
  // Spaces wipe what a longer previous line left behind.
  const std::size_t padding = drawnLength_ > line.size() ? drawnLength_ - line.size() : 0;
  // The carriage return without a newline puts each draw over the previous one.
  std::fprintf(stream_, "\r%s%s", line.c_str(), std::string(padding, ' ').c_str());
  std::fflush(stream_);
  drawnLength_ = line.size();
}

void ProgressMeter::finish(const std::string& summary) {
  clear();
  std::fprintf(stream_, "%s\n", summary.c_str());
  std::fflush(stream_);
}

void ProgressMeter::clear() {
  if (drawnLength_ == 0) return;
  // The blanks overwrite the bar, and the second carriage return leaves the cursor at column 0 for
  // what follows.
  std::fprintf(stream_, "\r%s\r", std::string(drawnLength_, ' ').c_str());
  drawnLength_ = 0;
}

double ProgressMeter::elapsedSeconds() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

}  // namespace ffgl_host
