/*
 * Builds the per-tile mask the trail pass culls copies with. frontCopyOf decides whether the live
 * front copy covers what lies behind it. draw renders the mask into target_ from the occupancy
 * array and, when the front covers, from the input itself. An alpha-keyed input is first reduced
 * to a coarse map of opaque blocks. build compiles both programs and fixes their sampler units
 * once.
 */
#include "effects/cloneweave/copy_mask.h"

#include "effects/cloneweave/copy_mask.glsl.h"
#include "effects/cloneweave/final_variants.h"
#include "effects/cloneweave/opaque_blocks.glsl.h"
#include "fx/gl/gl_procs.h"
#include "fx/gl/uniforms.h"

namespace cloneweave {

namespace {

constexpr int kHiddenFrontVariant = 2;
constexpr int kInputAlphaMatte = 0;
constexpr int kWholePictureMatte = 5;

}  // namespace

// Example: with the front hidden, or Oldest In Front, it never covers, whatever the key.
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
  // The option is turned into its final variant before being compared with the hidden variant's
  // index.
  front.covers = frontCopyCovers(finalVariantIndex(frontCopyOption), order, matte);
  return front;
}

bool CopyMask::build() {
  if (!program_.build(copyMaskSource, "cloneweave_copy_mask")) return false;
  if (!blocksProgram_.build(opaqueBlocksSource, "cloneweave_opaque_blocks")) return false;
  uniforms_.locate(program_);
  maxUV_ = program_.uniformLocation("uMaxUV");
  matte_ = program_.uniformLocation("uMatte");
  frontCovers_ = program_.uniformLocation("uFrontCovers");
  // The occupancy is always on unit 0, the input on unit 1 and its opaque blocks on
  // unit 2: set once, the host's program put back.
  GLint hostProgram = 0;
  // use() replaces the bound program, so the host's program is saved here and restored at the end.
  glGetIntegerv(GL_CURRENT_PROGRAM, &hostProgram);
  program_.use();
  fx::setUniform(uniforms_.occupancy, 0);
  fx::setUniform(program_.uniformLocation("uIn"), 1);
  fx::setUniform(program_.uniformLocation("uOpaqueBlocks"), 2);
  blocksProgram_.use();
  fx::setUniform(blocksProgram_.uniformLocation("uIn"), 1);
  fx::glProcs.glUseProgram(static_cast<GLuint>(hostProgram));
  return true;
}

void CopyMask::release() {
  program_.release();
  blocksProgram_.release();
  target_.release();
  blocks_.release();
}

bool CopyMask::drawOpaqueBlocks(fx::DrawState& drawState, GLuint input) {
  // The blocks are counted on the texture's own size, as the shaders see it.
  drawState.bindTexture(1, input, GL_TEXTURE_2D);
  GLint width = 0, height = 0;
  // Reads the texture bound to GL_TEXTURE_2D on the active unit, relying on the bindTexture just
  // above having left unit 1 active.
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
  if (width <= 0 || height <= 0) return false;
  // Rounds up, so a partial block at the right or top edge still gets its own texel.
  const int wide = (width + kOpaqueBlock - 1) / kOpaqueBlock;
  const int high = (height + kOpaqueBlock - 1) / kOpaqueBlock;
  blocks_.ensure(wide, high, GL_R8, GL_NEAREST, GL_CLAMP_TO_EDGE);
  // Without a framebuffer the blocks cannot be drawn, and the caller then treats the front as not
  // covering.
  if (blocks_.framebuffer() == 0) return false;
  drawState.bindTarget(blocks_.framebuffer(), wide, high);
  blocksProgram_.use();
  drawState.drawFullscreenTriangle("copy mask opaque blocks");
  return true;
}

bool CopyMask::draw(fx::DrawState& drawState, GLuint occupancy, int tilesWide, int tilesHigh, const FrameValues& values,
                    const CopyTable& table, int copies, const FrontCopy& front) {
  target_.ensure(tilesWide, tilesHigh, 1, GL_RGBA8);
  // A missing target returns false, and drawTrail then draws every copy without culling.
  if (target_.texture() == 0) return false;
  const bool byAlpha = front.matte == kInputAlphaMatte;
  // Short-circuits, so the opaque blocks are drawn only for a covering, alpha-keyed front. If that
  // draw fails, covering is switched off and the mask is still drawn.
  const bool covers = front.covers && front.input != 0 && (!byAlpha || drawOpaqueBlocks(drawState, front.input));
  // Rebound after drawOpaqueBlocks, which may have switched the target to blocks_.
  target_.bindLayer(0);
  program_.use();
  drawState.bindTexture(0, occupancy, GL_TEXTURE_2D_ARRAY);
  // Units 1 and 2 are bound only when covering; uFrontCovers tells the shader whether to read
  // them.
  if (covers) drawState.bindTexture(1, front.input, GL_TEXTURE_2D);
  if (covers && byAlpha) drawState.bindTexture(2, blocks_.texture().id(), GL_TEXTURE_2D);
  // Always sends with culling on, since this pass exists only to cull.
  uniforms_.send(values, table, copies, true);
  fx::setUniform(frontCovers_, covers ? 1 : 0);
  fx::setUniform(maxUV_, front.maxU, front.maxV);
  fx::setUniform(matte_, front.matte);
  drawState.drawFullscreenTriangle("copy mask");
  return true;
}

}  // namespace cloneweave
