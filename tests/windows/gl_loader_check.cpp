// Runs inside a real Windows loader (Wine counts) on a WGL OpenGL 4.1 core
// context: every entry point of the table resolves, and a 1.1 name, which
// wglGetProcAddress refuses, still arrives through opengl32.dll's own export.
#include <cstdint>
#include <cstdio>
#include <string>

#include "fx/gl/gl_api.h"
#include "fx/gl/gl_procs.h"
#include "tools/hosting/gl_context.h"

namespace {

// Prints one ok or FAIL line per check and keeps both counts; main exits with 0 only when failed
// stays 0.
struct Tally {
  int passed = 0;
  int failed = 0;

  void check(bool ok, const std::string& what) {
    std::printf("%s %s\n", ok ? "ok  " : "FAIL", what.c_str());
    ++(ok ? passed : failed);
  }
};

// glGetString returns unsigned bytes and may return null; printf needs a char pointer, so null
// becomes "(null)".
const char* glText(GLenum name) {
  const auto* text = reinterpret_cast<const char*>(glGetString(name));
  return text ? text : "(null)";
}

// Besides null, wglGetProcAddress can answer a refused name with 1, 2, 3 or -1, so all five count
// as a refusal.
bool isWglFailureAnswer(PROC answer) {
  const auto value = reinterpret_cast<std::intptr_t>(answer);
  return value == 0 || value == 1 || value == 2 || value == 3 || value == -1;
}

}  // namespace

int main() {
  Tally tally;
  std::string error;
  auto context = hosting::createHeadlessContext(error);
  tally.check(context != nullptr, "WGL context with all GL entry points" + (error.empty() ? "" : ": " + error));
  // Without a context no GL query can run, so the program reports and fails at once.
  if (!context) {
    std::printf("%d passed, %d failed\n", tally.passed, tally.failed);
    return 1;
  }

  std::printf("GL_VERSION  %s\nGL_RENDERER %s\nGL_VENDOR   %s\n", glText(GL_VERSION), glText(GL_RENDERER),
              glText(GL_VENDOR));
  GLint major = 0, minor = 0, profile = 0;
  glGetIntegerv(GL_MAJOR_VERSION, &major);
  glGetIntegerv(GL_MINOR_VERSION, &minor);
  glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
  // major * 10 + minor turns 4.1 into 41 and 4.6 into 46, while 3.3 gives 33 and fails.
  tally.check(major * 10 + minor >= 41, "context version " + std::to_string(major) + "." + std::to_string(minor));
  tally.check((profile & GL_CONTEXT_CORE_PROFILE_BIT) != 0, "core profile");

  // The context's creation already loaded the table, and this checks that load. A second
  // loadGlProcs call must also return 0.
  tally.check(fx::glProcsLoadState() == 0, "the context's load was complete");
  tally.check(fx::loadGlProcs() == 0, "loadGlProcs() == 0");

  int resolved = 0;
// For each FX_GL_PROCS entry, the table's pointer must be non-null and equal what resolveGlProc
// returns for its name now. Each mismatch prints its own FAIL, and the tally is then compared with
// kGlProcCount.
#define CHECK_GL_PROC(type, name)                                                                           \
  if (fx::glProcs.name != nullptr && reinterpret_cast<void*>(fx::glProcs.name) == fx::resolveGlProc(#name)) \
    ++resolved;                                                                                             \
  else                                                                                                      \
    tally.check(false, #name " resolves to the address in the table");
  FX_GL_PROCS(CHECK_GL_PROC)
#undef CHECK_GL_PROC
  tally.check(resolved == fx::kGlProcCount,
              std::to_string(resolved) + " of " + std::to_string(fx::kGlProcCount) + " entry points resolved");

  const PROC wglAnswer = wglGetProcAddress("glBindTexture");
  tally.check(isWglFailureAnswer(wglAnswer), "wglGetProcAddress refuses the 1.1 name glBindTexture");
  const HMODULE openGl = GetModuleHandleA("opengl32.dll");
  void* const exported = openGl ? reinterpret_cast<void*>(GetProcAddress(openGl, "glBindTexture")) : nullptr;
  void* const resolved11 = fx::resolveGlProc("glBindTexture");
  tally.check(exported != nullptr && resolved11 == exported,
              "resolveGlProc(\"glBindTexture\") is opengl32.dll's own export");
  // &glBindTexture is the module's own import from opengl32.dll, so resolveGlProc must hand out
  // the very function direct calls reach.
  tally.check(resolved11 == reinterpret_cast<void*>(&glBindTexture),
              "and the very function the module imports from opengl32.dll");
  tally.check(fx::resolveGlProc("glNoSuchEntryPoint") == nullptr, "an unknown name resolves to null");

  std::printf("%d passed, %d failed\n", tally.passed, tally.failed);
  return tally.failed == 0 ? 0 : 1;
}
