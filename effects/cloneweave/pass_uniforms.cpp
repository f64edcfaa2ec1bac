#include "effects/cloneweave/pass_uniforms.h"

namespace cloneweave {

void CaptureUniforms::locate(fx::ShaderProgram& program) {
  in = program.uniformLocation("uIn");
  maxUV = program.uniformLocation("uMaxUV");
  matte = program.uniformLocation("uMatte");
  thr = program.uniformLocation("uThr");
  soft = program.uniformLocation("uSoft");
}

void TrailUniforms::locate(fx::ShaderProgram& program) {
  hist = program.uniformLocation("uHist");
  copies = program.uniformLocation("uCopies");
  layer = program.uniformLocation("uLayer");
  alpha = program.uniformLocation("uAlpha");
  off = program.uniformLocation("uOff");
  scale = program.uniformLocation("uScale");
  rot = program.uniformLocation("uRot");
  turn = program.uniformLocation("uTurn");
  pivot = program.uniformLocation("uPivot");
  aspect = program.uniformLocation("uAspect");
  look = program.uniformLocation("uLook");
  tint = program.uniformLocation("uTint");
  blur = program.uniformLocation("uBlur");
  texel = program.uniformLocation("uTexel");
  time = program.uniformLocation("uTime");
  oldestFront = program.uniformLocation("uOldestFront");
}

void FinalUniforms::locate(fx::ShaderProgram& program) {
  in = program.uniformLocation("uIn");
  trail = program.uniformLocation("uTrail");
  maxUV = program.uniformLocation("uMaxUV");
  matte = program.uniformLocation("uMatte");
  thr = program.uniformLocation("uThr");
  soft = program.uniformLocation("uSoft");
  bg = program.uniformLocation("uBg");
  bgColor = program.uniformLocation("uBgColor");
  front = program.uniformLocation("uFront");
  look = program.uniformLocation("uLook");
  tint = program.uniformLocation("uTint");
  time = program.uniformLocation("uTime");
  oldestFront = program.uniformLocation("uOldestFront");
  glow = program.uniformLocation("uGlow");
  mix = program.uniformLocation("uMix");
}

}  // namespace cloneweave
