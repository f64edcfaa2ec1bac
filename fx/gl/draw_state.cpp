#include "fx/gl/draw_state.h"

#include "fx/gl/gl_procs.h"

namespace fx {

namespace {

void setEnabled(GLenum capability, GLboolean enabled) {
  if (enabled) {
    glEnable(capability);
  } else {
    glDisable(capability);
  }
}

}  // namespace

bool DrawState::createVertexArray() {
  if (vertexArray_ == 0) glProcs.glGenVertexArrays(1, &vertexArray_);
  return vertexArray_ != 0;
}

void DrawState::releaseVertexArray() {
  if (vertexArray_ != 0) glProcs.glDeleteVertexArrays(1, &vertexArray_);
  vertexArray_ = 0;
}

void DrawState::beginFrame(GLuint hostFramebuffer) {
  hostFramebuffer_ = hostFramebuffer;
  highestUnit_ = -1;
  host_.scissorTest = glIsEnabled(GL_SCISSOR_TEST);
  host_.depthTest = glIsEnabled(GL_DEPTH_TEST);
  host_.stencilTest = glIsEnabled(GL_STENCIL_TEST);
  host_.cullFace = glIsEnabled(GL_CULL_FACE);
  glGetBooleanv(GL_COLOR_WRITEMASK, host_.colorMask);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_STENCIL_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

void DrawState::bindTexture(int unit, GLuint texture, GLenum target) {
  glProcs.glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
  glBindTexture(target, texture);
  if (target == GL_TEXTURE_2D_ARRAY) arrayUnits_ |= 1u << unit;
  if (unit > highestUnit_) highestUnit_ = unit;
}

void DrawState::bindTarget(GLuint framebuffer, GLsizei width, GLsizei height) {
  glProcs.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glViewport(0, 0, width, height);
}

void DrawState::bindHostFramebuffer(GLsizei width, GLsizei height) {
  bindTarget(hostFramebuffer_, width, height);
}

void DrawState::drawFullscreenTriangle() {
  glProcs.glBindVertexArray(vertexArray_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
}

void DrawState::restore() {
  glDisable(GL_BLEND);
  glProcs.glBlendEquation(GL_FUNC_ADD);
  glBlendFunc(GL_ONE, GL_ZERO);
  for (int unit = highestUnit_; unit >= 0; --unit) {
    glProcs.glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
    glBindTexture(GL_TEXTURE_2D, 0);
    if (arrayUnits_ & (1u << unit)) glBindTexture(GL_TEXTURE_2D_ARRAY, 0);
  }
  arrayUnits_ = 0;
  glProcs.glActiveTexture(GL_TEXTURE0);
  highestUnit_ = -1;
  glProcs.glUseProgram(0);
  glProcs.glBindVertexArray(0);
  glProcs.glBindBuffer(GL_ARRAY_BUFFER, 0);
  glProcs.glBindFramebuffer(GL_FRAMEBUFFER, hostFramebuffer_);
  setEnabled(GL_SCISSOR_TEST, host_.scissorTest);
  setEnabled(GL_DEPTH_TEST, host_.depthTest);
  setEnabled(GL_STENCIL_TEST, host_.stencilTest);
  setEnabled(GL_CULL_FACE, host_.cullFace);
  glColorMask(host_.colorMask[0], host_.colorMask[1], host_.colorMask[2], host_.colorMask[3]);
}

}  // namespace fx
