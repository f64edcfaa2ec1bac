/*
 * Compiles a vertex stage and a fragment stage, links them into one program and caches uniform
 * locations for it. build pastes the shared library into both sources and uses the full-screen
 * vertex source when none is given. It writes any compile or link log to stderr under the label.
 * release also clears the cache, because the locations belong to one program.
 */
#include "fx/gl/shader_program.h"

#include <cstdio>
#include <string>

#include "fx/gl/common.glsl.h"
#include "fx/gl/fullscreen.vert.glsl.h"
#include "fx/gl/gl_procs.h"
#include "fx/gl/include_expansion.h"

namespace fx {

namespace {

constexpr const char* kCommonMarker = "//#include common";
// Logs are read into a stack buffer of this size, so a longer log is cut off.
constexpr GLsizei kInfoLogBufferSize = 4096;

const char* labelOrUnknown(const char* label) {
  return label ? label : "?";
}

}  // namespace

// Returns the shader name, or 0 after appending the info log to `log` and deleting the shader.
GLuint ShaderProgram::compileShader(GLenum type, const char* source, std::string& log) {
  const GLuint shader = glProcs.glCreateShader(type);
  glProcs.glShaderSource(shader, 1, &source, nullptr);
  glProcs.glCompileShader(shader);
  GLint compiled = 0;
  glProcs.glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
  if (compiled) {
    return shader;
  }
  char infoLog[kInfoLogBufferSize] = {};
  glProcs.glGetShaderInfoLog(shader, kInfoLogBufferSize - 1, nullptr, infoLog);
  log += infoLog;
  glProcs.glDeleteShader(shader);
  return 0;
}

bool ShaderProgram::build(const char* fragmentSource, const char* label, const char* vertexSource) {
  release();
  // Cleared once per build, so the log holds only this build's messages.
  log_.clear();
  const std::string vertexText =
      expandInclude(vertexSource ? vertexSource : fullscreenVertexSource, kCommonMarker, commonLibrarySource);
  const std::string fragmentText = expandInclude(fragmentSource, kCommonMarker, commonLibrarySource);

  const GLuint vertexShader = compileShader(GL_VERTEX_SHADER, vertexText.c_str(), log_);
  if (!vertexShader) {
    std::fprintf(stderr, "[ORVAN] shader %s failed:\n%s\n", labelOrUnknown(label), log_.c_str());
    return false;
  }
  const GLuint fragmentShader = compileShader(GL_FRAGMENT_SHADER, fragmentText.c_str(), log_);
  if (!fragmentShader) {
    glProcs.glDeleteShader(vertexShader);
    std::fprintf(stderr, "[ORVAN] shader %s failed:\n%s\n", labelOrUnknown(label), log_.c_str());
    return false;
  }

  id_ = glProcs.glCreateProgram();
  glProcs.glAttachShader(id_, vertexShader);
  glProcs.glAttachShader(id_, fragmentShader);
  // Must come before the link, because fragColor is tied to draw buffer 0 only when the program is
  // linked.
  glProcs.glBindFragDataLocation(id_, 0, "fragColor");
  glProcs.glLinkProgram(id_);
  // Detaching and deleting after the link frees the shader objects, and the linked program keeps
  // working without them.
  glProcs.glDetachShader(id_, vertexShader);
  glProcs.glDetachShader(id_, fragmentShader);
  glProcs.glDeleteShader(vertexShader);
  glProcs.glDeleteShader(fragmentShader);

  GLint linked = 0;
  glProcs.glGetProgramiv(id_, GL_LINK_STATUS, &linked);
  if (linked) {
    return true;
  }
  char infoLog[kInfoLogBufferSize] = {};
  glProcs.glGetProgramInfoLog(id_, kInfoLogBufferSize - 1, nullptr, infoLog);
  log_ += infoLog;
  std::fprintf(stderr, "[ORVAN] link %s failed:\n%s\n", labelOrUnknown(label), log_.c_str());
  // A failed link deletes the program, so id_ 0 marks a program that was not built.
  glProcs.glDeleteProgram(id_);
  id_ = 0;
  return false;
}

void ShaderProgram::release() {
  if (id_) {
    glProcs.glDeleteProgram(id_);
    id_ = 0;
  }
  uniformLocations_.clear();
}

void ShaderProgram::use() const {
  glProcs.glUseProgram(id_);
}

GLint ShaderProgram::uniformLocation(const char* name) {
  const auto cached = uniformLocations_.find(name);
  if (cached != uniformLocations_.end()) {
    return cached->second;
  }
  // Without a program the answer is -1, and that miss is cached like any other until release.
  const GLint location = id_ ? glProcs.glGetUniformLocation(id_, name) : -1;
  uniformLocations_.emplace(name, location);
  return location;
}

}  // namespace fx
