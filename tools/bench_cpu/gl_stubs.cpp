#include "tools/bench_cpu/gl_stubs.h"

#include "fx/gl/gl_procs.h"

// The plugin's loader table. The bench links the plugin's code without the loader,
// which would resolve the entries from a real GL library.
namespace fx {
GlProcs glProcs;
}  // namespace fx

namespace bench_cpu {

namespace {

// The stubs are free functions behind plain function pointers, with no room for a
// context: the counts and the names handed out can only live at file scope.
GlCallCounts counts;
GLuint lastName = 0;
GLint lastLocation = -1;

void freshNames(GLsizei n, GLuint* names) {
  ++counts.calls;
  ++counts.creations;
  for (GLsizei i = 0; i < n; ++i) names[i] = ++lastName;
}

template <typename Result, typename... Arguments>
Result APIENTRY noOp(Arguments...) {
  ++counts.calls;
  return Result();
}

template <typename Result, typename... Arguments>
void stub(Result(APIENTRY*& entry)(Arguments...)) {
  entry = &noOp<Result, Arguments...>;
}

void APIENTRY genObjects(GLsizei n, GLuint* names) { freshNames(n, names); }

GLuint APIENTRY createObject() {
  GLuint name = 0;
  freshNames(1, &name);
  return name;
}

GLuint APIENTRY createShader(GLenum) { return createObject(); }

void APIENTRY texImage3D(GLenum, GLint, GLint, GLsizei, GLsizei, GLsizei, GLint, GLenum, GLenum, const void*) {
  ++counts.calls;
  ++counts.creations;
}

GLenum APIENTRY framebufferComplete(GLenum) {
  ++counts.calls;
  return GL_FRAMEBUFFER_COMPLETE;
}

// Success for the status queries, an empty log for the rest.
void APIENTRY objectParameter(GLuint, GLenum name, GLint* value) {
  ++counts.calls;
  *value = (name == GL_COMPILE_STATUS || name == GL_LINK_STATUS) ? GL_TRUE : 0;
}

// Every uniform exists, each at its own location, so that no upload is skipped.
GLint APIENTRY uniformLocation(GLuint, const GLchar*) {
  ++counts.calls;
  return ++lastLocation;
}

}  // namespace

void installGlStubs() {
#define FX_STUB_PROC(type, name) stub(fx::glProcs.name);
  FX_GL_PROCS(FX_STUB_PROC)
#undef FX_STUB_PROC
  fx::glProcs.glGenFramebuffers = genObjects;
  fx::glProcs.glGenVertexArrays = genObjects;
  fx::glProcs.glGenBuffers = genObjects;
  fx::glProcs.glGenSamplers = genObjects;
  fx::glProcs.glCreateProgram = createObject;
  fx::glProcs.glCreateShader = createShader;
  fx::glProcs.glTexImage3D = texImage3D;
  fx::glProcs.glCheckFramebufferStatus = framebufferComplete;
  fx::glProcs.glGetShaderiv = objectParameter;
  fx::glProcs.glGetProgramiv = objectParameter;
  fx::glProcs.glGetUniformLocation = uniformLocation;
}

const GlCallCounts& glCallCounts() { return counts; }

}  // namespace bench_cpu

// The OpenGL 1.1 exports the plugin calls directly, in place of the system library.
extern "C" {

void GLAPIENTRY glBindTexture(GLenum, GLuint) { ++bench_cpu::counts.calls; }
void GLAPIENTRY glBlendFunc(GLenum, GLenum) { ++bench_cpu::counts.calls; }
void GLAPIENTRY glClear(GLbitfield) { ++bench_cpu::counts.calls; }
void GLAPIENTRY glColorMask(GLboolean, GLboolean, GLboolean, GLboolean) { ++bench_cpu::counts.calls; }
void GLAPIENTRY glDeleteTextures(GLsizei, const GLuint*) { ++bench_cpu::counts.calls; }
void GLAPIENTRY glDisable(GLenum) { ++bench_cpu::counts.calls; }
void GLAPIENTRY glDrawArrays(GLenum, GLint, GLsizei) { ++bench_cpu::counts.calls; }
void GLAPIENTRY glEnable(GLenum) { ++bench_cpu::counts.calls; }
void GLAPIENTRY glGenTextures(GLsizei n, GLuint* names) { bench_cpu::freshNames(n, names); }
void GLAPIENTRY glPixelStorei(GLenum, GLint) { ++bench_cpu::counts.calls; }
void GLAPIENTRY glPointSize(GLfloat) { ++bench_cpu::counts.calls; }
void GLAPIENTRY glPolygonMode(GLenum, GLenum) { ++bench_cpu::counts.calls; }
void GLAPIENTRY glViewport(GLint, GLint, GLsizei, GLsizei) { ++bench_cpu::counts.calls; }
void GLAPIENTRY glTexParameteri(GLenum, GLenum, GLint) { ++bench_cpu::counts.calls; }

void GLAPIENTRY glTexImage2D(GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const void*) {
  ++bench_cpu::counts.calls;
  ++bench_cpu::counts.creations;
}

GLenum GLAPIENTRY glGetError() {
  ++bench_cpu::counts.calls;
  return GL_NO_ERROR;
}

// A clean host: GL's defaults, where only dithering and multisampling start on.
GLboolean GLAPIENTRY glIsEnabled(GLenum capability) {
  ++bench_cpu::counts.calls;
  return capability == GL_DITHER || capability == GL_MULTISAMPLE ? GL_TRUE : GL_FALSE;
}

void GLAPIENTRY glGetBooleanv(GLenum name, GLboolean* values) {
  ++bench_cpu::counts.calls;
  const int n = name == GL_COLOR_WRITEMASK ? 4 : 1;
  for (int i = 0; i < n; ++i) values[i] = GL_TRUE;
}

// GL's default point size, the only float state the plugin reads.
void GLAPIENTRY glGetFloatv(GLenum, GLfloat* values) {
  ++bench_cpu::counts.calls;
  values[0] = 1.0f;
}

// The input of the benchmark's frames, 1920 x 1080.
void GLAPIENTRY glGetTexLevelParameteriv(GLenum, GLint, GLenum name, GLint* values) {
  ++bench_cpu::counts.calls;
  values[0] = name == GL_TEXTURE_WIDTH ? 1920 : 1080;
}

void GLAPIENTRY glGetIntegerv(GLenum name, GLint* values) {
  ++bench_cpu::counts.calls;
  if (name == GL_VIEWPORT) {
    values[0] = values[1] = values[2] = values[3] = 0;
  } else if (name == GL_POLYGON_MODE) {
    values[0] = values[1] = GL_FILL;
  } else {
    values[0] = name == GL_ACTIVE_TEXTURE ? GL_TEXTURE0 : 0;
  }
}

}  // extern "C"
