#include "effects/cloneweave/copy_mask.h"

#include "effects/cloneweave/copy_mask.glsl.h"
#include "fx/gl/gl_procs.h"
#include "fx/gl/uniforms.h"

namespace cloneweave {

bool CopyMask::build() {
  if (!program_.build(copyMaskSource, "cloneweave_copy_mask")) return false;
  uniforms_.locate(program_);
  // The occupancy is always on unit 0: set once, the host's program put back.
  GLint hostProgram = 0;
  glGetIntegerv(GL_CURRENT_PROGRAM, &hostProgram);
  program_.use();
  fx::setUniform(uniforms_.occupancy, 0);
  fx::glProcs.glUseProgram(static_cast<GLuint>(hostProgram));
  return true;
}

void CopyMask::release() {
  program_.release();
  target_.release();
}

bool CopyMask::draw(fx::DrawState& drawState, GLuint occupancy, int tilesWide, int tilesHigh,
                    const FrameValues& values, const CopyTable& table, int copies) {
  target_.ensure(tilesWide, tilesHigh, 1, GL_RGBA8);
  if (target_.texture() == 0) return false;
  target_.bindLayer(0);
  program_.use();
  drawState.bindTexture(0, occupancy, GL_TEXTURE_2D_ARRAY);
  uniforms_.send(values, table, copies, true);
  drawState.drawFullscreenTriangle("copy mask");
  return true;
}

}  // namespace cloneweave
