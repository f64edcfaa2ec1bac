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

}  // namespace hosting
