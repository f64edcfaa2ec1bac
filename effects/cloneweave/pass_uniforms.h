// Uniform locations of the effect's three programs, looked up once after each
// build so that a frame makes no name lookups at all.
#pragma once

#include "effects/cloneweave/copy_layout.h"
#include "fx/gl/shader_program.h"

namespace cloneweave {

struct CaptureUniforms {
  GLint in, maxUV, matte, thr, soft;
  void locate(fx::ShaderProgram& program);
};

struct TrailUniforms {
  GLint hist, occupancy, copyMask, cull, tiles, copies, layer, alpha, off, scale, rot, turn, map, place, pivot, aspect,
      look, tint, blur, texel, time, oldestFront;
  void locate(fx::ShaderProgram& program);
  // Everything but the samplers, to the program in use: the copy table's arrays
  // whole. `cull`: the copy mask on its unit holds this frame's copies.
  void send(const FrameValues& values, const CopyTable& table, int copies, bool cull) const;
};

struct FinalUniforms {
  GLint in, trail, maxUV, matte, thr, soft, bg, bgColor, look, tint, time, oldestFront, glow, mix;
  void locate(fx::ShaderProgram& program);
};

}  // namespace cloneweave
