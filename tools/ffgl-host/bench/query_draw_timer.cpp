/*
 * Resolves the query entry points at run time and keeps a fixed pool of GL_TIME_ELAPSED queries.
 * It hands them out in order as the effect brackets its draws with beginDraw and endDraw. collect
 * reads each used query's result, converts it to milliseconds, and resets the pool for the next
 * frame.
 */
#include "tools/ffgl-host/bench/query_draw_timer.h"

#include "fx/gl/gl_procs.h"

namespace ffgl_host {

namespace {

template <typename Procedure>
bool resolve(Procedure& entry, const char* name) {
  entry = reinterpret_cast<Procedure>(fx::resolveGlProc(name));
  return entry != nullptr;
}

}  // namespace

std::unique_ptr<QueryDrawTimer> QueryDrawTimer::create(std::string& error) {
  Procs procs;
  // Each resolve is evaluated before the &&, so every entry point is tried even after one is
  // missing.
  bool complete = resolve(procs.genQueries, "glGenQueries");
  complete = resolve(procs.deleteQueries, "glDeleteQueries") && complete;
  complete = resolve(procs.beginQuery, "glBeginQuery") && complete;
  complete = resolve(procs.endQuery, "glEndQuery") && complete;
  complete = resolve(procs.getQueryObjectui64v, "glGetQueryObjectui64v") && complete;
  if (!complete) {
    error = "this GL has no timer queries (glGetQueryObjectui64v)";
    return nullptr;
  }
  std::unique_ptr<QueryDrawTimer> timer(new QueryDrawTimer(procs));
  procs.genQueries(kQueries, timer->queries_.data());
  return timer;
}

QueryDrawTimer::~QueryDrawTimer() { procs_.deleteQueries(kQueries, queries_.data()); }

void QueryDrawTimer::beginDraw(const char* label) {
  // Once the pool is used up, draws are only counted. open_ stays false, so the matching endDraw
  // does nothing.
  if (used_ == kQueries) {
    ++untimed_;
    return;
  }
  labels_[static_cast<std::size_t>(used_)] = label;
  procs_.beginQuery(GL_TIME_ELAPSED, queries_[static_cast<std::size_t>(used_)]);
  open_ = true;
}

void QueryDrawTimer::endDraw() {
  if (!open_) return;
  procs_.endQuery(GL_TIME_ELAPSED);
  open_ = false;
  ++used_;
}

std::vector<TimedDraw> QueryDrawTimer::collect(int& untimed) {
  std::vector<TimedDraw> draws;
  for (int i = 0; i < used_; ++i) {
    GLuint64 nanoseconds = 0;
    // GL_QUERY_RESULT waits until the GPU has the result; nanoseconds divided by 1e6 give
    // milliseconds.
    procs_.getQueryObjectui64v(queries_[static_cast<std::size_t>(i)], GL_QUERY_RESULT, &nanoseconds);
    draws.push_back({labels_[static_cast<std::size_t>(i)], static_cast<double>(nanoseconds) / 1e6});
  }
  untimed = untimed_;
  used_ = 0;
  untimed_ = 0;
  return draws;
}

}  // namespace ffgl_host
