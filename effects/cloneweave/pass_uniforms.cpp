/*
 * Looks up the uniform locations of the capture, trail and final programs by name. For the trail
 * program it also sends a frame's values at each draw. locate must run after each successful
 * build, because locations belong to one linked program. send writes to whichever program is in
 * use, so the trail program must be current.
 */
#include "effects/cloneweave/pass_uniforms.h"

#include "effects/cloneweave/copy_map.h"
#include "fx/gl/uniforms.h"

namespace cloneweave {

// Only locations are found here. No sampler unit is assigned, so the caller binds uIn.
void CaptureUniforms::locate(fx::ShaderProgram& program) {
  in = program.uniformLocation("uIn");
  maxUV = program.uniformLocation("uMaxUV");
  matte = program.uniformLocation("uMatte");
  thr = program.uniformLocation("uThr");
  soft = program.uniformLocation("uSoft");
}

// The sampler locations hist, occupancy and copyMask are stored but never written by send. The
// caller sets their units, and tiles is likewise left to the caller.
void TrailUniforms::locate(fx::ShaderProgram& program) {
  hist = program.uniformLocation("uHist");
  occupancy = program.uniformLocation("uOccupancy");
  copyMask = program.uniformLocation("uCopyMask");
  cull = program.uniformLocation("uCull");
  tiles = program.uniformLocation("uTiles");
  copies = program.uniformLocation("uCopies");
  layer = program.uniformLocation("uLayer");
  alpha = program.uniformLocation("uAlpha");
  off = program.uniformLocation("uOff");
  scale = program.uniformLocation("uScale");
  rot = program.uniformLocation("uRot");
  turn = program.uniformLocation("uTurn");
  map = program.uniformLocation("uMap");
  place = program.uniformLocation("uPlace");
  pivot = program.uniformLocation("uPivot");
  aspect = program.uniformLocation("uAspect");
  look = program.uniformLocation("uLook");
  tint = program.uniformLocation("uTint");
  blur = program.uniformLocation("uBlur");
  texel = program.uniformLocation("uTexel");
  time = program.uniformLocation("uTime");
  oldestFront = program.uniformLocation("uOldestFront");
}

void TrailUniforms::send(const FrameValues& values, const CopyTable& table, int copies, bool cull) const {
  fx::setUniform(this->cull, cull ? 1 : 0);
  fx::setUniform(this->copies, copies);
  // Every array goes whole, kMaxCopyEntries entries, whatever `copies` is. The number in use
  // travels separately as uCopies.
  fx::setUniformArray(layer, table.layer.data(), kMaxCopyEntries);
  fx::setUniformArray(alpha, table.alpha.data(), kMaxCopyEntries);
  // Offsets and inverse turns go as pairs of floats per entry.
  fx::setUniformPairs(off, table.offset.data(), kMaxCopyEntries);
  fx::setUniformArray(scale, table.scale.data(), kMaxCopyEntries);
  fx::setUniformArray(rot, table.rotation.data(), kMaxCopyEntries);
  fx::setUniformPairs(turn, table.inverseTurn.data(), kMaxCopyEntries);
  // The maps are recomputed from the values and table on every call, then sent as four floats per
  // entry.
  const CopyMaps maps = computeCopyMaps(values, table, copies);
  fx::setUniformQuads(map, maps.matrix.data(), kMaxCopyEntries);
  fx::setUniformQuads(place, maps.place.data(), kMaxCopyEntries);
  fx::setUniform(pivot, values.pivot[0], values.pivot[1]);
  fx::setUniform(aspect, values.aspect);
  fx::setUniform(look, values.look);
  fx::setUniform(tint, values.tint[0], values.tint[1], values.tint[2]);
  fx::setUniform(blur, values.blur);
  fx::setUniform(texel, values.texel[0], values.texel[1]);
  fx::setUniform(time, values.time);
  // uOldestFront receives the "Order" option index as it stands.
  fx::setUniform(oldestFront, values.order);
}

// Same pattern as the capture program, plus the trail, background, look and mix uniforms. No send
// exists for this program here.
void FinalUniforms::locate(fx::ShaderProgram& program) {
  in = program.uniformLocation("uIn");
  trail = program.uniformLocation("uTrail");
  maxUV = program.uniformLocation("uMaxUV");
  matte = program.uniformLocation("uMatte");
  thr = program.uniformLocation("uThr");
  soft = program.uniformLocation("uSoft");
  bg = program.uniformLocation("uBg");
  bgColor = program.uniformLocation("uBgColor");
  look = program.uniformLocation("uLook");
  tint = program.uniformLocation("uTint");
  time = program.uniformLocation("uTime");
  oldestFront = program.uniformLocation("uOldestFront");
  glow = program.uniformLocation("uGlow");
  mix = program.uniformLocation("uMix");
}

}  // namespace cloneweave
