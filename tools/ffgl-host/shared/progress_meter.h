// Progress of a render on the error stream. For a person at a terminal: a bar
// redrawn in place with frames done, frames per second and time left. For a log
// or a pipe: nothing until the one summary line at the end.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

namespace ffgl_host {

// The bar's line: "[#####.....]  45/90 frames  21.3 fps  2.1 s left". Without an
// expected total (0) there is no bar and no time left.
std::string formatProgressLine(std::uint32_t done, std::uint32_t expected, double elapsedSeconds);

class ProgressMeter {
 public:
  ProgressMeter(std::FILE* stream, bool live, std::uint32_t expectedFrames);

  // Counts one frame; redraws the bar at most about ten times a second.
  void frameDone();
  // Replaces the bar with `summary` (and a newline).
  void finish(const std::string& summary);
  // Wipes the bar, so that an error message starts on a clean line.
  void clear();
  double elapsedSeconds() const;
  std::uint32_t framesDone() const { return done_; }

 private:
  void draw();

  std::FILE* stream_;
  bool live_;
  std::uint32_t expected_;
  std::uint32_t done_ = 0;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point lastDraw_;
  std::size_t drawnLength_ = 0;
};

}  // namespace ffgl_host
