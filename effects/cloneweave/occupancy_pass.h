// Records, for each captured frame, which tiles of its history layer hold any
// covered texel, so that the trail pass can skip a copy wherever its source region
// is empty. Two small draws per capture at tile resolution: tiles, then one tile of
// margin all round.
#pragma once

#include "fx/gl/draw_state.h"
#include "fx/gl/layered_frame_store.h"
#include "fx/gl/render_target.h"
#include "fx/gl/shader_program.h"

namespace cloneweave {

// Side of an occupancy tile in history texels (the shaders hold the same constant).
// One tile of margin covers the furthest reach of any read the trail pass makes
// around a copy's source point: a blur tap at most 6 texels away, plus the texel
// its bilinear footprint reaches beyond it.
constexpr int kOccupancyTile = 8;

// Tiles along a history side of `texels`.
inline int occupancyTiles(int texels) { return (texels + kOccupancyTile - 1) / kOccupancyTile; }

class OccupancyPass {
 public:
  // Builds both programs; false when either fails (the log names it).
  bool build();
  void release();

  // Records layer `layer` of the history array `historyTexture` into the same layer
  // of `occupancy`. False when the scratch target cannot be made: the occupancy then
  // no longer tells the truth about that layer and must not be used.
  bool record(fx::DrawState& drawState, GLuint historyTexture, const fx::LayeredFrameStore& occupancy, int layer);

 private:
  fx::ShaderProgram tilesProgram_;
  fx::ShaderProgram spreadProgram_;
  GLint tilesLayer_ = -1;
  fx::RenderTarget scratch_;
};

}  // namespace cloneweave
