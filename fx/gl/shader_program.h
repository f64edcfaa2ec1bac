// One linked GLSL program with a cache of its uniform locations.
#pragma once

#include <string>
#include <unordered_map>

#include "fx/gl/gl_api.h"

namespace fx {

class ShaderProgram {
 public:
  ShaderProgram() = default;
  ShaderProgram(const ShaderProgram&) = delete;
  ShaderProgram& operator=(const ShaderProgram&) = delete;

  // Builds from a fragment source and a vertex source (null: the full-viewport
  // triangle), expanding "//#include common" in both. The label only names the
  // program in failure messages and may be null. False leaves the program empty,
  // with the failing info log in log().
  bool build(const char* fragmentSource, const char* label, const char* vertexSource = nullptr);

  // Deletes the program and forgets every cached location; safe when empty.
  void release();

  // Makes the program current; an empty program makes none current.
  void use() const;

  // The location of a uniform, -1 when the program lacks it or is not built. Every
  // answer is cached, -1 too, so absent uniforms cost GL nothing after the first ask.
  GLint uniformLocation(const char* name);

  // A compiled shader of `type`, or 0 with the info log appended to `log`.
  static GLuint compileShader(GLenum type, const char* source, std::string& log);

  GLuint id() const { return id_; }
  const std::string& log() const { return log_; }

 private:
  GLuint id_ = 0;
  std::unordered_map<std::string, GLint> uniformLocations_;
  std::string log_;
};

}  // namespace fx
