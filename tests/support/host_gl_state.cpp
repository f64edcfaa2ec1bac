#include "tests/support/host_gl_state.h"

#include <initializer_list>

#include "fx/gl/gl_procs.h"

namespace testing_support {

void applyFfglDefaultGlState() {
  const auto& gl = fx::glProcs;
  gl.glUseProgram(0);
  gl.glBindVertexArray(0);
  for (GLenum target : {GL_ARRAY_BUFFER, GL_ELEMENT_ARRAY_BUFFER, GL_UNIFORM_BUFFER, GL_PIXEL_PACK_BUFFER,
                        GL_PIXEL_UNPACK_BUFFER, GL_DRAW_INDIRECT_BUFFER, GL_TRANSFORM_FEEDBACK_BUFFER}) {
    gl.glBindBuffer(target, 0);
  }
  for (int unit = 7; unit >= 0; --unit) {
    gl.glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindTexture(GL_TEXTURE_2D_ARRAY, 0);
  }
  gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
  for (GLenum capability : {GL_BLEND, GL_SCISSOR_TEST, GL_DEPTH_TEST, GL_STENCIL_TEST, GL_CULL_FACE}) {
    glDisable(capability);
  }
  gl.glBlendEquation(GL_FUNC_ADD);
  glBlendFunc(GL_ONE, GL_ZERO);
  glDepthFunc(GL_LESS);
  glDepthMask(GL_TRUE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glFrontFace(GL_CCW);
  glCullFace(GL_BACK);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
}

::testing::AssertionResult sameGlState(const hosting::GlStateSnapshot& before, const hosting::GlStateSnapshot& after) {
  if (before == after) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "GL state changed:\n" << hosting::describeDifferences(before, after);
}

}  // namespace testing_support
