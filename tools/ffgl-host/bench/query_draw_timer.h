// Times each draw of a frame on the GPU with GL_TIME_ELAPSED queries. The query
// objects are made once, when the timer is; a frame only begins and ends them,
// and the results are read after the frame, when the bench has waited for it.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "fx/gl/draw_timer.h"
#include "fx/gl/gl_api.h"

namespace ffgl_host {

struct TimedDraw {
  std::string label;
  double milliseconds = 0.0;
};

class QueryDrawTimer final : public fx::DrawTimer {
 public:
  // Needs a current context; null with `error` set when it has no timer queries.
  static std::unique_ptr<QueryDrawTimer> create(std::string& error);

  QueryDrawTimer(const QueryDrawTimer&) = delete;
  QueryDrawTimer& operator=(const QueryDrawTimer&) = delete;
  ~QueryDrawTimer();

  void beginDraw(const char* label) override;
  void endDraw() override;

  // The draws since the last call, in order, each waited for; then starts over.
  // A frame with more draws than there are queries leaves the rest untimed and
  // says so in `untimed`.
  std::vector<TimedDraw> collect(int& untimed);

 private:
  static constexpr int kQueries = 32;

  struct Procs {
    PFNGLGENQUERIESPROC genQueries = nullptr;
    PFNGLDELETEQUERIESPROC deleteQueries = nullptr;
    PFNGLBEGINQUERYPROC beginQuery = nullptr;
    PFNGLENDQUERYPROC endQuery = nullptr;
    PFNGLGETQUERYOBJECTUI64VPROC getQueryObjectui64v = nullptr;
  };

  explicit QueryDrawTimer(const Procs& procs) : procs_(procs) {}

  Procs procs_;
  std::array<GLuint, kQueries> queries_{};
  std::array<const char*, kQueries> labels_{};
  int used_ = 0;
  int untimed_ = 0;
  bool open_ = false;
};

}  // namespace ffgl_host
