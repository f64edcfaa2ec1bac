/*
 * Test effect that builds a solid-colour fill program when the framework initialises its GL,
 * deletes it on release, and on each render stores the frame, then carries out the RenderActions a
 * test set. Textures, targets and the host framebuffer go through the inherited draw state, while
 * the array buffer and blending are changed with direct GL calls and left that way. The counters
 * and vertexArrayAtInit let tests check when set-up and tear-down happened.
 */
#include "tests/support/recording_effect.h"

#include "fx/gl/gl_procs.h"

namespace testing_support {

namespace {

// Vertex IDs 0, 1, 2 give corners (0,0), (2,0), (0,2), which become clip positions (-1,-1),
// (3,-1), (-1,3): one triangle over the whole viewport, needing no vertex buffer.
const char* const kFillVertex = R"(#version 410 core
void main() {
  vec2 corner = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2);
  gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* const kFillFragment = R"(#version 410 core
uniform vec4 uColor;
out vec4 fragColor;
void main() { fragColor = uColor; }
)";

// A failed compile deletes the shader and yields 0, so callers test only for 0.
GLuint compile(GLenum stage, const char* source) {
  const GLuint shader = fx::glProcs.glCreateShader(stage);
  fx::glProcs.glShaderSource(shader, 1, &source, nullptr);
  fx::glProcs.glCompileShader(shader);
  GLint ok = GL_FALSE;
  fx::glProcs.glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok != GL_TRUE) {
    fx::glProcs.glDeleteShader(shader);
    return 0;
  }
  return shader;
}

}  // namespace

GLuint buildFillProgram() {
  const GLuint vertex = compile(GL_VERTEX_SHADER, kFillVertex);
  const GLuint fragment = compile(GL_FRAGMENT_SHADER, kFillFragment);
  GLuint program = 0;
  if (vertex != 0 && fragment != 0) {
    program = fx::glProcs.glCreateProgram();
    fx::glProcs.glAttachShader(program, vertex);
    fx::glProcs.glAttachShader(program, fragment);
    fx::glProcs.glLinkProgram(program);
    GLint ok = GL_FALSE;
    fx::glProcs.glGetProgramiv(program, GL_LINK_STATUS, &ok);
    // Shaders are detached once the link status is read, so the deletes below free them rather
    // than leaving them held by the program.
    fx::glProcs.glDetachShader(program, vertex);
    fx::glProcs.glDetachShader(program, fragment);
    if (ok != GL_TRUE) {
      fx::glProcs.glDeleteProgram(program);
      program = 0;
    }
  }
  if (vertex != 0) fx::glProcs.glDeleteShader(vertex);
  if (fragment != 0) fx::glProcs.glDeleteShader(fragment);
  return program;
}

RecordingEffect::RecordingEffect() : fx::FxPlugin(fx::EffectDescriptor{"Recording Effect", "recording", "0.0.0"}) {
  FinishParams();
}

// The draw state's vertex array is taken before the failInit check, so it is recorded even on a
// failing init.
bool RecordingEffect::InitEffectGL() {
  ++initCalls;
  vertexArrayAtInit = drawState.vertexArray();
  if (failInit) return false;
  fillProgram = buildFillProgram();
  return fillProgram != 0;
}

void RecordingEffect::ReleaseEffectGL() {
  ++releaseCalls;
  // Zeroing the handle keeps a second release from deleting it again.
  if (fillProgram != 0) fx::glProcs.glDeleteProgram(fillProgram);
  fillProgram = 0;
}

void RecordingEffect::RenderEffect(const fx::FrameContext& frame) {
  frames.push_back(frame);
  if (actions.textureArray != 0) drawState.bindTexture(0, actions.textureArray, GL_TEXTURE_2D_ARRAY);
  if (actions.texture2D != 0) {
    drawState.bindTexture(0, actions.texture2D, GL_TEXTURE_2D);
    drawState.bindTexture(1, actions.texture2D, GL_TEXTURE_2D);
  }
  if (actions.fillHost) {
    drawState.bindHostFramebuffer(static_cast<GLsizei>(frame.outputWidth), static_cast<GLsizei>(frame.outputHeight));
    fill();
  }
  if (actions.target != 0) {
    drawState.bindTarget(actions.target, actions.targetWidth, actions.targetHeight);
    if (actions.fillTarget) fill();
  }
  if (actions.arrayBuffer != 0) fx::glProcs.glBindBuffer(GL_ARRAY_BUFFER, actions.arrayBuffer);
  if (actions.leaveBlendOn) {
    glEnable(GL_BLEND);
    fx::glProcs.glBlendEquation(GL_FUNC_REVERSE_SUBTRACT);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
  }
}

void RecordingEffect::fill() {
  fx::glProcs.glUseProgram(fillProgram);
  fx::glProcs.glUniform4fv(fx::glProcs.glGetUniformLocation(fillProgram, "uColor"), 1, actions.fillColor);
  drawState.drawFullscreenTriangle();
}

}  // namespace testing_support
