#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstdlib>

#include "fx/gl/gl_procs.h"
#include "tools/hosting/gl_context.h"
#include "tools/hosting/gl_context_change.h"

namespace hosting {

namespace {

class EglContext final : public GlContext {
 public:
  EglContext(EGLDisplay display, EGLContext context) : display_(display), context_(context) {}

  // The display stays initialised: Mesa's driver leaks on eglTerminate, and a
  // host keeps its context until it exits anyway.
  ~EglContext() override {
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(display_, context_);
  }

  bool makeCurrent() override {
    return eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_) == EGL_TRUE;
  }

 private:
  EGLDisplay display_;
  EGLContext context_;
};

}  // namespace

std::unique_ptr<GlContext> createHeadlessContext(std::string& error) {
  // Mesa would grant a newer core profile; holding it to exactly 4.1 makes a call
  // from a later version fail here as it would in a 4.1 host.
  setenv("MESA_GL_VERSION_OVERRIDE", "4.1FC", 0);
  setenv("MESA_GLSL_VERSION_OVERRIDE", "410", 0);

  auto getPlatformDisplay =
      reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
  if (!getPlatformDisplay) {
    error = "EGL lacks eglGetPlatformDisplayEXT";
    return nullptr;
  }
  EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  if (display == EGL_NO_DISPLAY || eglInitialize(display, nullptr, nullptr) != EGL_TRUE) {
    error = "no surfaceless EGL display (is Mesa's libegl-mesa0 installed?)";
    return nullptr;
  }
  if (eglBindAPI(EGL_OPENGL_API) != EGL_TRUE) {
    error = "EGL cannot bind the OpenGL API";
    return nullptr;
  }
  const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION, 4, EGL_CONTEXT_MINOR_VERSION, 1,
                               EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                               EGL_NONE};
  EGLContext context = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
  if (context == EGL_NO_CONTEXT) {
    error = "EGL cannot create an OpenGL 4.1 core context";
    return nullptr;
  }
  auto result = std::make_unique<EglContext>(display, context);
  if (!result->makeCurrent()) {
    error = "EGL cannot make the context current";
    return nullptr;
  }
  if (fx::loadGlProcs() != 0) {
    error = "the context lacks OpenGL 4.1 entry points";
    return nullptr;
  }
  return result;
}

ContextWatch::ContextWatch() : context_(eglGetCurrentContext()), drawable_(eglGetCurrentDisplay()) {}

std::string ContextWatch::afterCall() const {
  const EGLContext now = eglGetCurrentContext();
  if (now == context_) return {};
  // The host's context is current again before anything else reads GL state.
  eglMakeCurrent(drawable_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_);
  return now == EGL_NO_CONTEXT ? kContextReleased : kContextSwitched;
}

}  // namespace hosting
