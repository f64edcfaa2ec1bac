// Per tile of 8 x 8 trail texels, which copies may add anything there: a copy whose
// source region under the tile holds no marked occupancy tile is left out. The trail
// pass reads one texel of it per fragment and looks at no other copy.
#pragma once

#include "effects/cloneweave/copy_layout.h"
#include "effects/cloneweave/occupancy_pass.h"
#include "effects/cloneweave/pass_uniforms.h"
#include "fx/gl/draw_state.h"
#include "fx/gl/layered_frame_store.h"
#include "fx/gl/render_target.h"
#include "fx/gl/shader_program.h"

namespace cloneweave {

// The live picture the final pass lays over the trail, for the copy mask to leave
// out the tiles it hides. `covers` is what frontCopyCovers answers.
struct FrontCopy {
  GLuint input = 0;
  float maxU = 1.0f, maxV = 1.0f;
  int matte = 0;
  bool covers = false;
};

// Whether the final pass's front copy hides the trail wherever its matte is 1: it
// is drawn ("Front Copy" variant `frontVariant` not "Hidden"), it stands in front
// ("Order" `order` "Newest In Front"), and the copy mask can tell where its matte is
// exactly 1 ("Subject Key" `matte` "Input Alpha (keyed)" or "Whole Picture").
bool frontCopyCovers(int frontVariant, int order, int matte);

// The front copy of a frame: the input and its used fraction, and the "Front Copy",
// "Order" and "Subject Key" options as the parameters hold them.
FrontCopy frontCopyOf(GLuint input, float maxU, float maxV, int frontCopyOption, int order, int matte);

// The culled trail pass is drawn as points, each over a square of this many copy-mask
// tiles along a side (the trail shader's tiles are occupancy tiles: kOccupancyTile
// texels); a square with no copy in any of its tiles is not rastered.
constexpr int kTrailPointTiles = 8;
constexpr float kTrailPointSide = static_cast<float>(kOccupancyTile * kTrailPointTiles);
inline int trailPoints(int tilesWide, int tilesHigh) {
  return ((tilesWide + kTrailPointTiles - 1) / kTrailPointTiles) *
         ((tilesHigh + kTrailPointTiles - 1) / kTrailPointTiles);
}

// Side in input texels of the blocks whose opacity the copy mask reads for "Input
// Alpha (keyed)" (opaque_blocks.glsl and copy_mask.glsl hold the same constant).
constexpr int kOpaqueBlock = 8;

class CopyMask {
 public:
  bool build();
  void release();

  // Draws the mask for this frame's copies from the occupancy array (one layer per
  // history layer, `tilesWide` x `tilesHigh`), with no copy on a tile the front copy
  // hides; for "Input Alpha (keyed)" it first draws the input's opaque blocks. False
  // when its target cannot be made: the trail pass must then read every copy.
  bool draw(fx::DrawState& drawState, GLuint occupancy, int tilesWide, int tilesHigh, const FrameValues& values,
            const CopyTable& table, int copies, const FrontCopy& front);

  // A texture array of one layer, so that the trail program's samplers are all
  // arrays: a caller that leaves them all on unit 0 still draws.
  GLuint texture() const { return target_.texture(); }

 private:
  // Per block of kOpaqueBlock x kOpaqueBlock texels of `input`, 1 when every alpha in
  // it is exactly 1, so that each tile reads a few blocks instead of every texel of its
  // footprint (about twice each, as neighbouring footprints overlap). The input is left
  // bound to unit 1. False when the blocks cannot be drawn: no tile is then covered.
  bool drawOpaqueBlocks(fx::DrawState& drawState, GLuint input);

  fx::ShaderProgram program_;
  fx::ShaderProgram blocksProgram_;
  TrailUniforms uniforms_{};
  GLint maxUV_ = -1, matte_ = -1, frontCovers_ = -1;
  fx::LayeredFrameStore target_;
  fx::RenderTarget blocks_;
};

}  // namespace cloneweave
