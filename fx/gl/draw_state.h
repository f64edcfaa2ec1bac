// The per-instance bracket around one frame's GL work: the empty vertex array for
// full-screen draws, the host's framebuffer, the texture units the frame touched,
// and the host state put back when the frame ends.
#pragma once

#include <cstdint>

#include "fx/gl/gl_api.h"

namespace fx {

class DrawState {
 public:
  DrawState() = default;
  DrawState(const DrawState&) = delete;
  DrawState& operator=(const DrawState&) = delete;

  bool createVertexArray();
  void releaseVertexArray();

  // Records the host's framebuffer and the host's enables and colour mask, then
  // sets them to what the passes expect: hosts do not always hand over clean state.
  void beginFrame(GLuint hostFramebuffer);
  void bindTexture(int unit, GLuint texture, GLenum target);
  void bindTarget(GLuint framebuffer, GLsizei width, GLsizei height);
  void bindHostFramebuffer(GLsizei width, GLsizei height);
  void drawFullscreenTriangle();
  void restore();

  GLuint vertexArray() const { return vertexArray_; }
  GLuint hostFramebuffer() const { return hostFramebuffer_; }

 private:
  struct HostState {
    GLboolean scissorTest = GL_FALSE;
    GLboolean depthTest = GL_FALSE;
    GLboolean stencilTest = GL_FALSE;
    GLboolean cullFace = GL_FALSE;
    GLboolean colorMask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
  };

  GLuint vertexArray_ = 0;
  GLuint hostFramebuffer_ = 0;
  int highestUnit_ = -1;
  std::uint32_t arrayUnits_ = 0;
  HostState host_;
};

}  // namespace fx
