// A headless OpenGL 4.1 core context, current on the calling thread: EGL without a
// display server on Linux, a hidden window's WGL context on Windows.
#pragma once

#include <memory>
#include <string>

namespace hosting {

class GlContext {
 public:
  virtual ~GlContext() = default;
  virtual bool makeCurrent() = 0;
};

// Creates the context, makes it current and loads the GL entry points the host
// uses. On failure returns null and says why in `error`.
std::unique_ptr<GlContext> createHeadlessContext(std::string& error);

// Notes the context current on this thread before a plugin call, so that after
// it the host can tell a plugin that made a context of its own current, or
// released the host's, from one that drew: after either, what the host reads
// back comes from no context or another one (a black picture, zeros for state).
class ContextWatch {
 public:
  ContextWatch();

  // Empty when the context noted is still current. Otherwise what the call did
  // ("released the host's GL context (none is current after the call)" or "made
  // a GL context of its own current ..."), and the noted one is current again.
  std::string afterCall() const;

 private:
  void* context_;
  void* drawable_;  // the EGL display or the WGL device context
};

}  // namespace hosting
