#include "fx/gl/gl_api.h"
#include "fx/gl/gl_procs.h"
#include "tools/hosting/gl_context.h"
#include "tools/hosting/gl_context_change.h"
// After gl_api.h, which brings in the windows.h that wglext.h expects.
#include <GL/wglext.h>

namespace hosting {

namespace {

constexpr const char* kWindowClassName = "OrvanHeadlessGlWindow";

// The context draws only into framebuffer objects; the window exists because WGL
// hands out contexts for a device context with a pixel format, never without one.
// CS_OWNDC keeps that device context, and so its pixel format, for the window's life.
class WglContext final : public GlContext {
 public:
  WglContext(HWND window, HDC deviceContext, HGLRC context)
      : window_(window), deviceContext_(deviceContext), context_(context) {}

  ~WglContext() override {
    if (context_) {
      if (wglGetCurrentContext() == context_) wglMakeCurrent(nullptr, nullptr);
      wglDeleteContext(context_);
    }
    if (window_) DestroyWindow(window_);
  }

  bool makeCurrent() override { return wglMakeCurrent(deviceContext_, context_) == TRUE; }

 private:
  HWND window_;
  HDC deviceContext_;
  HGLRC context_;
};

bool registerWindowClass(HINSTANCE instance) {
  WNDCLASSA windowClass{};
  if (GetClassInfoA(instance, kWindowClassName, &windowClass)) return true;
  windowClass.style = CS_OWNDC;
  windowClass.lpfnWndProc = DefWindowProcA;
  windowClass.hInstance = instance;
  windowClass.lpszClassName = kWindowClassName;
  return RegisterClassA(&windowClass) != 0;
}

bool choosePixelFormat(HDC deviceContext) {
  PIXELFORMATDESCRIPTOR format{};
  format.nSize = sizeof format;
  format.nVersion = 1;
  format.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
  format.iPixelType = PFD_TYPE_RGBA;
  format.cColorBits = 32;
  format.cAlphaBits = 8;
  format.cDepthBits = 24;
  format.cStencilBits = 8;
  format.iLayerType = PFD_MAIN_PLANE;
  const int index = ChoosePixelFormat(deviceContext, &format);
  return index != 0 && SetPixelFormat(deviceContext, index, &format) == TRUE;
}

// wglCreateContextAttribsARB is itself an extension: it can only be looked up
// while some context is current, so a plain legacy context is made first and
// thrown away once the core one exists.
HGLRC createCoreContext(HDC deviceContext, std::string& error) {
  HGLRC legacy = wglCreateContext(deviceContext);
  if (!legacy || wglMakeCurrent(deviceContext, legacy) != TRUE) {
    if (legacy) wglDeleteContext(legacy);
    error = "WGL cannot create a first OpenGL context";
    return nullptr;
  }
  auto createContextAttribs = reinterpret_cast<PFNWGLCREATECONTEXTATTRIBSARBPROC>(
      reinterpret_cast<void*>(wglGetProcAddress("wglCreateContextAttribsARB")));
  HGLRC core = nullptr;
  if (createContextAttribs) {
    const int attributes[] = {
        WGL_CONTEXT_MAJOR_VERSION_ARB,    4, WGL_CONTEXT_MINOR_VERSION_ARB, 1, WGL_CONTEXT_PROFILE_MASK_ARB,
        WGL_CONTEXT_CORE_PROFILE_BIT_ARB, 0};
    core = createContextAttribs(deviceContext, nullptr, attributes);
  }
  wglMakeCurrent(nullptr, nullptr);
  wglDeleteContext(legacy);
  if (!createContextAttribs) {
    error = "WGL lacks wglCreateContextAttribsARB";
  } else if (!core) {
    error = "WGL cannot create an OpenGL 4.1 core context";
  }
  return core;
}

}  // namespace

std::unique_ptr<GlContext> createHeadlessContext(std::string& error) {
  const HINSTANCE instance = GetModuleHandleA(nullptr);
  if (!registerWindowClass(instance)) {
    error = "cannot register the GL window class";
    return nullptr;
  }
  HWND window = CreateWindowExA(0, kWindowClassName, "Orvan headless GL", WS_OVERLAPPEDWINDOW, 0, 0, 64, 64, nullptr,
                                nullptr, instance, nullptr);
  if (!window) {
    error = "cannot create the hidden GL window";
    return nullptr;
  }
  HDC deviceContext = GetDC(window);
  if (!deviceContext || !choosePixelFormat(deviceContext)) {
    DestroyWindow(window);
    error = "no OpenGL pixel format for the hidden window";
    return nullptr;
  }
  HGLRC context = createCoreContext(deviceContext, error);
  if (!context) {
    DestroyWindow(window);
    return nullptr;
  }
  auto result = std::make_unique<WglContext>(window, deviceContext, context);
  if (!result->makeCurrent()) {
    error = "WGL cannot make the context current";
    return nullptr;
  }
  if (fx::loadGlProcs() != 0) {
    error = "the context lacks OpenGL 4.1 entry points";
    return nullptr;
  }
  return result;
}

ContextWatch::ContextWatch() : context_(wglGetCurrentContext()), drawable_(wglGetCurrentDC()) {}

std::string ContextWatch::afterCall() const {
  const HGLRC now = wglGetCurrentContext();
  if (now == static_cast<HGLRC>(context_)) return {};
  // The host's context is current again before anything else reads GL state.
  wglMakeCurrent(static_cast<HDC>(drawable_), static_cast<HGLRC>(context_));
  return now == nullptr ? kContextReleased : kContextSwitched;
}

}  // namespace hosting
