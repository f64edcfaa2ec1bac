// Per tile of 8 x 8 trail texels, which copies may add anything there: a copy whose
// source region under the tile holds no marked occupancy tile is left out. The trail
// pass reads one texel of it per fragment and looks at no other copy.
#pragma once

#include "effects/cloneweave/copy_layout.h"
#include "effects/cloneweave/pass_uniforms.h"
#include "fx/gl/draw_state.h"
#include "fx/gl/layered_frame_store.h"
#include "fx/gl/shader_program.h"

namespace cloneweave {

class CopyMask {
 public:
  bool build();
  void release();

  // Draws the mask for this frame's copies from the occupancy array (one layer per
  // history layer, `tilesWide` x `tilesHigh`). False when its target cannot be
  // made: the trail pass must then read every copy.
  bool draw(fx::DrawState& drawState, GLuint occupancy, int tilesWide, int tilesHigh, const FrameValues& values,
            const CopyTable& table, int copies);

  // A texture array of one layer, so that the trail program's samplers are all
  // arrays: a caller that leaves them all on unit 0 still draws.
  GLuint texture() const { return target_.texture(); }

 private:
  fx::ShaderProgram program_;
  TrailUniforms uniforms_{};
  fx::LayeredFrameStore target_;
};

}  // namespace cloneweave
