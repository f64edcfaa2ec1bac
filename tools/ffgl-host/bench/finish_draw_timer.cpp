/*
 * Brackets each draw with glFinish, so the steady-clock interval holds only that draw. beginDraw
 * keeps the label pointer and start time, endDraw appends one TimedDraw, and collect hands the
 * list over and empties it.
 */
#include "tools/ffgl-host/bench/finish_draw_timer.h"

#include <utility>

#include "fx/gl/gl_api.h"

namespace ffgl_host {

void FinishDrawTimer::beginDraw(const char* label) {
  glFinish();
  label_ = label;
  start_ = std::chrono::steady_clock::now();
}

void FinishDrawTimer::endDraw() {
  // An endDraw with no beginDraw before it records nothing, because label_ is cleared after each
  // record.
  if (!label_) return;
  glFinish();
  const auto elapsed = std::chrono::steady_clock::now() - start_;
  draws_.push_back({label_, std::chrono::duration<double, std::milli>(elapsed).count()});
  label_ = nullptr;
}

std::vector<TimedDraw> FinishDrawTimer::collect() { return std::exchange(draws_, {}); }

}  // namespace ffgl_host
