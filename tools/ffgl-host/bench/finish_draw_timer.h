// Times each draw of a frame by waiting for the GL before and after it (glFinish)
// and reading the steady clock. GL_TIME_ELAPSED queries were tried first and do
// not tell the truth on llvmpipe, the GL this bench runs on: a query's time runs
// from the first tile that starts it to the last that ends it within one scene, so
// a clear and the draw after it into the same target each claim nearly the whole
// scene, and a draw that llvmpipe splits over several scenes (a few thousand points
// overflow one) reports only its last part, a few ms of a 180 ms draw. Waiting
// around each draw also counts the draw's set-up on the CPU, which a software
// rasteriser spends on the host's thread.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "fx/gl/draw_timer.h"

namespace ffgl_host {

struct TimedDraw {
  std::string label;
  double milliseconds = 0.0;
};

class FinishDrawTimer final : public fx::DrawTimer {
 public:
  void beginDraw(const char* label) override;
  void endDraw() override;

  // The draws since the last call, in order; then starts over.
  std::vector<TimedDraw> collect();

 private:
  std::vector<TimedDraw> draws_;
  const char* label_ = nullptr;
  std::chrono::steady_clock::time_point start_;
};

}  // namespace ffgl_host
