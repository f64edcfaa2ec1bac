/*
 * Compiles and links the bench's three programs: a scaled copy, a final-pass fetch floor and a
 * trail-pass fetch floor. All three share one vertex shader that draws a full-screen triangle from
 * gl_VertexID, and each program's uniform locations are looked up once. create builds them in
 * order and returns null with `error` set at the first failure. The destructor deletes the
 * programs and the empty vertex array.
 */
#include "tools/ffgl-host/bench/programs.h"

#include <vector>

#include "fx/gl/gl_procs.h"

namespace ffgl_host {

namespace {

// Vertex IDs 0, 1 and 2 give p = (0,0), (2,0) and (0,2). That is one triangle spanning clip space
// -1..3, whose clipped part is the whole viewport, with vUV running 0..1 across it.
constexpr const char* kVertexSource = R"(#version 410 core
out vec2 vUV;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    vUV = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// uMaxUV scales vUV, so only the sub-rectangle from 0 to uMaxUV of uIn is read.
constexpr const char* kCopySource = R"(#version 410 core
in vec2 vUV;
out vec4 fragColor;
uniform sampler2D uIn;
uniform vec2 uMaxUV;
void main() {
    fragColor = texture(uIn, vUV * uMaxUV);
}
)";

// One read of the input and one of the trail per fragment, added so that both reads feed the
// output; the trail is read with unscaled coordinates.
constexpr const char* kFinalFloorSource = R"(#version 410 core
in vec2 vUV;
out vec4 fragColor;
uniform sampler2D uIn;
uniform sampler2D uTrail;
uniform vec2 uMaxUV;
void main() {
    fragColor = texture(uIn, vUV * uMaxUV) + texture(uTrail, vUV);
}
)";

// The reads of the trail pass: groups of neighbouring texels, one group per layer,
// like a copy and its blur or outline taps. A fractional average becomes one more
// read in the rows below uExtraRows.
constexpr const char* kTrailFloorSource = R"(#version 410 core
in vec2 vUV;
out vec4 fragColor;
uniform sampler2DArray uHist;
uniform int uReads;
uniform float uExtraRows;
uniform int uReadsPerLayer;
uniform vec2 uTexel;
void main() {
    int reads = uReads + (gl_FragCoord.y < uExtraRows ? 1 : 0);
    vec4 sum = vec4(0.0);
    int tap = 0;
    float layer = 0.0;
    for (int i = 0; i < reads; ++i) {
        sum += texture(uHist, vec3(vUV + uTexel * float(tap), layer));
        bool nextLayer = ++tap == uReadsPerLayer;
        tap = nextLayer ? 0 : tap;
        layer += nextLayer ? 1.0 : 0.0;
    }
    fragColor = sum;
}
)";

// Returns the compiled shader, or 0 after putting its info log into `error` and deleting it. A log
// length of 0 still gets a one-byte zeroed buffer, so log.data() is an empty string.
GLuint compile(GLenum type, const char* source, std::string& error) {
  const GLuint shader = fx::glProcs.glCreateShader(type);
  fx::glProcs.glShaderSource(shader, 1, &source, nullptr);
  fx::glProcs.glCompileShader(shader);
  GLint ok = GL_FALSE;
  fx::glProcs.glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok == GL_TRUE) return shader;
  GLint length = 0;
  fx::glProcs.glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
  std::vector<char> log(static_cast<std::size_t>(length > 0 ? length : 1), '\0');
  fx::glProcs.glGetShaderInfoLog(shader, static_cast<GLsizei>(log.size()), nullptr, log.data());
  error = std::string("bench shader does not compile: ") + log.data();
  fx::glProcs.glDeleteShader(shader);
  return 0;
}

// Pairs the shared vertex shader with `fragmentSource`. Both shaders are deleted right after
// linking, because the program keeps them attached until it is deleted. A failed link returns 0
// with a fixed message rather than the link log.
GLuint link(const char* fragmentSource, std::string& error) {
  const GLuint vertex = compile(GL_VERTEX_SHADER, kVertexSource, error);
  if (vertex == 0) return 0;
  const GLuint fragment = compile(GL_FRAGMENT_SHADER, fragmentSource, error);
  if (fragment == 0) {
    fx::glProcs.glDeleteShader(vertex);
    return 0;
  }
  const GLuint program = fx::glProcs.glCreateProgram();
  fx::glProcs.glAttachShader(program, vertex);
  fx::glProcs.glAttachShader(program, fragment);
  fx::glProcs.glLinkProgram(program);
  fx::glProcs.glDeleteShader(vertex);
  fx::glProcs.glDeleteShader(fragment);
  GLint ok = GL_FALSE;
  fx::glProcs.glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (ok == GL_TRUE) return program;
  error = "bench program does not link";
  fx::glProcs.glDeleteProgram(program);
  return 0;
}

GLint location(GLuint program, const char* name) { return fx::glProcs.glGetUniformLocation(program, name); }

}  // namespace

// Any failure returns null at once, and the unique_ptr destroys the partly built object. GL
// ignores deleting program or vertex array name 0, so the destructor is harmless for the parts
// never made.
std::unique_ptr<BenchPrograms> BenchPrograms::create(std::string& error) {
  std::unique_ptr<BenchPrograms> programs(new BenchPrograms());
  Copy& copy = programs->copy_;
  if ((copy.program = link(kCopySource, error)) == 0) return nullptr;
  copy.in = location(copy.program, "uIn");
  copy.maxUV = location(copy.program, "uMaxUV");

  FinalFloor& finalFloor = programs->finalFloor_;
  if ((finalFloor.program = link(kFinalFloorSource, error)) == 0) return nullptr;
  finalFloor.in = location(finalFloor.program, "uIn");
  finalFloor.trail = location(finalFloor.program, "uTrail");
  finalFloor.maxUV = location(finalFloor.program, "uMaxUV");

  TrailFloor& trailFloor = programs->trailFloor_;
  if ((trailFloor.program = link(kTrailFloorSource, error)) == 0) return nullptr;
  trailFloor.hist = location(trailFloor.program, "uHist");
  trailFloor.reads = location(trailFloor.program, "uReads");
  trailFloor.extraRows = location(trailFloor.program, "uExtraRows");
  trailFloor.readsPerLayer = location(trailFloor.program, "uReadsPerLayer");
  trailFloor.texel = location(trailFloor.program, "uTexel");

  // A core-profile context needs a vertex array bound to draw, even with no attributes, hence this
  // empty one.
  fx::glProcs.glGenVertexArrays(1, &programs->vertexArray_);
  if (programs->vertexArray_ == 0) {
    error = "GL gives no vertex array for the bench";
    return nullptr;
  }
  return programs;
}

BenchPrograms::~BenchPrograms() {
  fx::glProcs.glDeleteProgram(copy_.program);
  fx::glProcs.glDeleteProgram(finalFloor_.program);
  fx::glProcs.glDeleteProgram(trailFloor_.program);
  fx::glProcs.glDeleteVertexArrays(1, &vertexArray_);
}

}  // namespace ffgl_host
