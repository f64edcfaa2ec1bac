#include "effects/cloneweave/copy_mask.h"

#include "effects/cloneweave/copy_mask.glsl.h"
#include "effects/cloneweave/final_variants.h"
#include "fx/gl/gl_procs.h"
#include "fx/gl/uniforms.h"

namespace cloneweave {

namespace {

constexpr int kHiddenFrontVariant = 2;
constexpr int kInputAlphaMatte = 0;
constexpr int kWholePictureMatte = 5;

}  // namespace

bool frontCopyCovers(int frontVariant, int order, int matte) {
  return frontVariant != kHiddenFrontVariant && order == 0 &&
         (matte == kInputAlphaMatte || matte == kWholePictureMatte);
}

FrontCopy frontCopyOf(GLuint input, float maxU, float maxV, int frontCopyOption, int order, int matte) {
  FrontCopy front;
  front.input = input;
  front.maxU = maxU;
  front.maxV = maxV;
  front.matte = matte;
  front.covers = frontCopyCovers(finalVariantIndex(frontCopyOption), order, matte);
  return front;
}

bool CopyMask::build() {
  if (!program_.build(copyMaskSource, "cloneweave_copy_mask")) return false;
  uniforms_.locate(program_);
  maxUV_ = program_.uniformLocation("uMaxUV");
  matte_ = program_.uniformLocation("uMatte");
  frontCovers_ = program_.uniformLocation("uFrontCovers");
  // The occupancy is always on unit 0 and the input on unit 1: set once, the host's
  // program put back.
  GLint hostProgram = 0;
  glGetIntegerv(GL_CURRENT_PROGRAM, &hostProgram);
  program_.use();
  fx::setUniform(uniforms_.occupancy, 0);
  fx::setUniform(program_.uniformLocation("uIn"), 1);
  fx::glProcs.glUseProgram(static_cast<GLuint>(hostProgram));
  return true;
}

void CopyMask::release() {
  program_.release();
  target_.release();
}

bool CopyMask::draw(fx::DrawState& drawState, GLuint occupancy, int tilesWide, int tilesHigh, const FrameValues& values,
                    const CopyTable& table, int copies, const FrontCopy& front) {
  target_.ensure(tilesWide, tilesHigh, 1, GL_RGBA8);
  if (target_.texture() == 0) return false;
  target_.bindLayer(0);
  program_.use();
  drawState.bindTexture(0, occupancy, GL_TEXTURE_2D_ARRAY);
  const bool covers = front.covers && front.input != 0;
  if (covers) drawState.bindTexture(1, front.input, GL_TEXTURE_2D);
  uniforms_.send(values, table, copies, true);
  fx::setUniform(frontCovers_, covers ? 1 : 0);
  fx::setUniform(maxUV_, front.maxU, front.maxV);
  fx::setUniform(matte_, front.matte);
  drawState.drawFullscreenTriangle("copy mask");
  return true;
}

}  // namespace cloneweave
