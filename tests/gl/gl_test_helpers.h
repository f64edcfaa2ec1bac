// Shared pieces of the GL wrapper tests: the context fixture, texel read-back that
// does not go through the wrapper under test, and swapping a loader entry for a spy.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "fx/gl/gl_procs.h"
#include "tests/support/gl_test_context.h"

namespace gl_test {

inline void drainGlErrors() {
  while (glGetError() != GL_NO_ERROR) {
  }
}

inline GLint integerState(GLenum name) {
  GLint value = 0;
  glGetIntegerv(name, &value);
  return value;
}

inline GLint levelParameter(GLenum target, GLuint texture, GLenum name) {
  const GLint savedUnit = integerState(GL_ACTIVE_TEXTURE);
  fx::glProcs.glActiveTexture(GL_TEXTURE0);
  const GLint saved = integerState(target == GL_TEXTURE_2D ? GL_TEXTURE_BINDING_2D : GL_TEXTURE_BINDING_2D_ARRAY);
  glBindTexture(target, texture);
  GLint value = 0;
  glGetTexLevelParameteriv(target, 0, name, &value);
  glBindTexture(target, static_cast<GLuint>(saved));
  fx::glProcs.glActiveTexture(static_cast<GLenum>(savedUnit));
  return value;
}

inline GLint textureParameter(GLuint texture, GLenum name) {
  const GLint savedUnit = integerState(GL_ACTIVE_TEXTURE);
  fx::glProcs.glActiveTexture(GL_TEXTURE0);
  const GLint saved = integerState(GL_TEXTURE_BINDING_2D);
  glBindTexture(GL_TEXTURE_2D, texture);
  GLint value = 0;
  glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(saved));
  fx::glProcs.glActiveTexture(static_cast<GLenum>(savedUnit));
  return value;
}

// Level 0 of a GL_TEXTURE_2D or GL_TEXTURE_2D_ARRAY as RGBA, bottom row first, one
// layer after the other. T is GLubyte (GL_UNSIGNED_BYTE) or float (GL_FLOAT).
template <typename T>
std::vector<T> readTexels(GLenum target, GLuint texture) {
  const GLint width = levelParameter(target, texture, GL_TEXTURE_WIDTH);
  const GLint height = levelParameter(target, texture, GL_TEXTURE_HEIGHT);
  const GLint depth = levelParameter(target, texture, GL_TEXTURE_DEPTH);
  std::vector<T> texels(static_cast<std::size_t>(width) * height * depth * 4);
  const GLint savedUnit = integerState(GL_ACTIVE_TEXTURE);
  fx::glProcs.glActiveTexture(GL_TEXTURE0);
  const GLint saved = integerState(target == GL_TEXTURE_2D ? GL_TEXTURE_BINDING_2D : GL_TEXTURE_BINDING_2D_ARRAY);
  glBindTexture(target, texture);
  glGetTexImage(target, 0, GL_RGBA, sizeof(T) == 1 ? GL_UNSIGNED_BYTE : GL_FLOAT, texels.data());
  glBindTexture(target, static_cast<GLuint>(saved));
  fx::glProcs.glActiveTexture(static_cast<GLenum>(savedUnit));
  return texels;
}

// Whether a GL name is still alive. These entry points are not in the loader's
// table, since the plugin never asks.
inline bool isLiveName(const char* entryPoint, GLuint name) {
  using IsName = GLboolean(APIENTRY*)(GLuint);
  const auto isName = reinterpret_cast<IsName>(fx::resolveGlProc(entryPoint));
  EXPECT_NE(isName, nullptr) << entryPoint;
  return isName && isName(name) == GL_TRUE;
}

// Puts `replacement` in a loader entry for the lifetime of the guard.
template <typename Proc>
class ScopedProcSwap {
 public:
  ScopedProcSwap(Proc& entry, Proc replacement) : entry_(entry), saved_(entry) { entry_ = replacement; }
  ~ScopedProcSwap() { entry_ = saved_; }
  ScopedProcSwap(const ScopedProcSwap&) = delete;
  ScopedProcSwap& operator=(const ScopedProcSwap&) = delete;

 private:
  Proc& entry_;
  Proc saved_;
};

// Every test starts on the current shared context with no error pending, must end
// without leaving one, and hands the next test the default bindings back.
class GlTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(testing_support::useGlTestContext());
    drainGlErrors();
  }

  void TearDown() override {
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    for (GLenum unit : {GL_TEXTURE3, GL_TEXTURE0}) {
      fx::glProcs.glActiveTexture(unit);
      glBindTexture(GL_TEXTURE_2D, 0);
      glBindTexture(GL_TEXTURE_2D_ARRAY, 0);
    }
    fx::glProcs.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    fx::glProcs.glUseProgram(0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  }
};

}  // namespace gl_test
