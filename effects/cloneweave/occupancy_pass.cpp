/*
 * Fills one occupancy layer per capture with two draws. The tiles program reads one history layer
 * into a scratch target at tile resolution, then the spread program reads that scratch target and
 * writes into the occupancy layer. build must succeed before record is called. record leaves the
 * target, the program and unit 0's texture changed.
 */
#include "effects/cloneweave/occupancy_pass.h"

#include "effects/cloneweave/occupancy_spread.glsl.h"
#include "effects/cloneweave/occupancy_tiles.glsl.h"
#include "fx/gl/gl_procs.h"
#include "fx/gl/uniforms.h"

namespace cloneweave {

bool OccupancyPass::build() {
  if (!tilesProgram_.build(occupancyTilesSource, "cloneweave_occupancy_tiles")) return false;
  if (!spreadProgram_.build(occupancySpreadSource, "cloneweave_occupancy_spread")) return false;
  tilesLayer_ = tilesProgram_.uniformLocation("uLayer");
  // Both programs sample unit 0, which never changes: set once, host's program put back.
  GLint hostProgram = 0;
  // Each use() below changes the current program, so the host's program is saved here and restored
  // at the end.
  glGetIntegerv(GL_CURRENT_PROGRAM, &hostProgram);
  tilesProgram_.use();
  fx::setUniform(tilesProgram_.uniformLocation("uHist"), 0);
  spreadProgram_.use();
  fx::setUniform(spreadProgram_.uniformLocation("uTiles"), 0);
  fx::glProcs.glUseProgram(static_cast<GLuint>(hostProgram));
  return true;
}

void OccupancyPass::release() {
  tilesProgram_.release();
  spreadProgram_.release();
  scratch_.release();
  tilesLayer_ = -1;
}

bool OccupancyPass::record(fx::DrawState& drawState, GLuint historyTexture, const fx::LayeredFrameStore& occupancy,
                           int layer) {
  scratch_.ensure(occupancy.width(), occupancy.height(), GL_R8, GL_NEAREST, GL_CLAMP_TO_EDGE);
  // Nothing is drawn in this case, and the caller must stop trusting this occupancy layer.
  if (scratch_.framebuffer() == 0) return false;
  drawState.bindTarget(scratch_.framebuffer(), occupancy.width(), occupancy.height());
  tilesProgram_.use();
  drawState.bindTexture(0, historyTexture, GL_TEXTURE_2D_ARRAY);
  fx::setUniform(tilesLayer_, layer);
  drawState.drawFullscreenTriangle("occupancy tiles");
  // The spread draw writes into this layer. Scratch has the occupancy's size, so the viewport set
  // by bindTarget still fits.
  occupancy.bindLayer(layer);
  spreadProgram_.use();
  // The scratch target is a plain 2D texture, not an array, read on unit 0 as set at build.
  drawState.bindTexture(0, scratch_.texture().id(), GL_TEXTURE_2D);
  drawState.drawFullscreenTriangle("occupancy spread");
  return true;
}

}  // namespace cloneweave
