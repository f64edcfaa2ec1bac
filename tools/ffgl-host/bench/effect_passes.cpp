/*
 * Builds the effect's capture, trail and final programs and draws each as a single pass against a
 * BenchFloors scene, sending the uniforms the effect sends. `create` and `createFolded` differ
 * only in the source text they hand to the shared `build`, which compiles the programs, locates
 * their uniforms, checks the GL's point size range and makes the copy mask, occupancy pass and
 * draw state. Every draw binds the draw state's vertex array first. drawCapture is followed by an
 * occupancy record into a private one-layer store, and drawTrail draws the copy mask from the
 * scene's occupancy before the trail itself.
 */
#include "tools/ffgl-host/bench/effect_passes.h"

#include <algorithm>
#include <vector>

#include "effects/cloneweave/capture_source.h"
#include "effects/cloneweave/final_variants.h"
#include "effects/cloneweave/look.glsl.h"
#include "effects/cloneweave/trail_source.h"
#include "effects/cloneweave/trail_tiles.vert.glsl.h"
#include "fx/gl/gl_procs.h"
#include "fx/gl/include_expansion.h"
#include "fx/gl/uniforms.h"
#include "tools/ffgl-host/bench/full_read_trail.glsl.h"
#include "tools/ffgl-host/bench/mode_folding.h"

namespace ffgl_host {

namespace {

// The place in the bench's full-read trail source where expandInclude puts the effect's look
// source.
constexpr const char* kLookMarker = "//#include look";

// Rounds an option parameter to the nearest index: 0.49 gives 0, 0.5 gives 1, 2.7 gives 3.
int optionIndex(float value) { return static_cast<int>(value + 0.5f); }

// Leaves `unit` as the active texture unit, so callers bind unit 0 last or reset it themselves.
void bindTexture(GLenum unit, GLenum target, GLuint texture) {
  fx::glProcs.glActiveTexture(GL_TEXTURE0 + unit);
  glBindTexture(target, texture);
}

}  // namespace

std::unique_ptr<EffectPasses> EffectPasses::create(const PassModes& modes, std::string& error) {
  // Unfolded sources: the capture variant chosen for the matte mode, and the trail and final
  // variants that `modes` names.
  std::unique_ptr<EffectPasses> passes = build(
      cloneweave::captureProgramSource(cloneweave::captureProgramIndex(modes.matte)),
      cloneweave::effectTrailSource(modes.trailProgram), cloneweave::finalProgramSource(modes.finalProgram), error);
  if (!passes) return nullptr;
  // Built only after `build` succeeds; returning null here drops `passes`, and its destructor
  // releases the programs already built.
  const std::string fullRead = fx::expandInclude(fullReadTrailSource, kLookMarker, cloneweave::lookSource);
  if (!passes->fullReadProgram_.build(fullRead.c_str(), "bench_trail_full_read")) {
    error = "the full-read trail program does not build";
    return nullptr;
  }
  passes->fullReadUniforms_.locate(passes->fullReadProgram_);
  return passes;
}

std::unique_ptr<EffectPasses> EffectPasses::createFolded(const PassModes& modes, std::string& error) {
  // Each foldModes call may set `error`, so when more than one fails the message left is that of
  // the later one.
  const std::string capture = foldModes(cloneweave::captureProgramSource(cloneweave::captureProgramIndex(modes.matte)),
                                        {{"uMatte", modes.matte}}, error);
  const std::string trail = foldModes(cloneweave::effectTrailSource(modes.trailProgram),
                                      {{"uLook", modes.look}, {"uOldestFront", modes.order}}, error);
  // The final program folds four modes; the front copy stays a run-time uniform.
  const std::string final = foldModes(
      cloneweave::finalProgramSource(modes.finalProgram),
      {{"uMatte", modes.matte}, {"uBg", modes.background}, {"uLook", modes.look}, {"uOldestFront", modes.order}},
      error);
  // An empty string is foldModes' failure signal, so nothing is compiled unless all three sources
  // folded.
  if (capture.empty() || trail.empty() || final.empty()) return nullptr;
  return build(capture, trail, final, error);
}

std::unique_ptr<EffectPasses> EffectPasses::build(const std::string& capture, const std::string& trail,
                                                  const std::string& final, std::string& error) {
  // Plain `new`, because the constructor is private and make_unique cannot reach it.
  std::unique_ptr<EffectPasses> passes(new EffectPasses());
  // Only the trail program gets the tile vertex source, because only the trail can be drawn as
  // points over tiles.
  if (!passes->captureProgram_.build(capture.c_str(), "bench_capture") ||
      !passes->trailProgram_.build(trail.c_str(), "bench_trail", cloneweave::trailTilesVertexSource) ||
      !passes->finalProgram_.build(final.c_str(), "bench_final")) {
    error = "the effect's programs do not build";
    return nullptr;
  }
  // Defaults of 1 stand if the query writes nothing, which keeps points off unless kTrailPointSide
  // is at most 1.
  GLfloat pointSizes[2] = {1.0f, 1.0f};
  glGetFloatv(GL_POINT_SIZE_RANGE, pointSizes);
  // The trail is drawn as points only when the largest point size reaches kTrailPointSide;
  // otherwise it is a fullscreen triangle.
  passes->trailAsPoints_ = pointSizes[1] >= cloneweave::kTrailPointSide;
  passes->captureUniforms_.locate(passes->captureProgram_);
  passes->trailUniforms_.locate(passes->trailProgram_);
  passes->finalUniforms_.locate(passes->finalProgram_);
  // A failure here also returns null, and the destructor releases the programs built above.
  if (!passes->copyMask_.build() || !passes->occupancyPass_.build() || !passes->drawState_.createObjects()) {
    error = "the effect's copy mask or occupancy programs do not build";
    return nullptr;
  }
  return passes;
}

// The passes are timed one at a time between whole plugin frames, which put the
// host's vertex array back, so each binds the draw state's own first.
void EffectPasses::bindVertexArray() const { fx::glProcs.glBindVertexArray(drawState_.vertexArray()); }

EffectPasses::~EffectPasses() {
  captureProgram_.release();
  trailProgram_.release();
  finalProgram_.release();
  fullReadProgram_.release();
  copyMask_.release();
  occupancyPass_.release();
  occupancy_.release();
  drawState_.releaseObjects();
}

void EffectPasses::drawCapture(const BenchFloors& scene, const EffectSettings& settings) const {
  bindVertexArray();
  scene.bindHistoryTarget();
  captureProgram_.use();
  bindTexture(0, GL_TEXTURE_2D, scene.input());
  const cloneweave::CaptureUniforms& u = captureUniforms_;
  // The capture's matte, threshold and softness come straight from the settings; matte is rounded
  // to an index.
  fx::setUniform(u.in, 0);
  fx::setUniform(u.maxUV, scene.maxU(), scene.maxV());
  fx::setUniform(u.matte, optionIndex(settings.subjectKey));
  fx::setUniform(u.thr, settings.keyThreshold);
  fx::setUniform(u.soft, settings.keySoftness);
  drawState_.drawFullscreenTriangle();
  const CostModel& model = scene.model();
  // Called on every capture. The store is sized from the model's history in occupancy tiles, with
  // one R8 layer.
  occupancy_.ensure(cloneweave::occupancyTiles(model.historyWidth), cloneweave::occupancyTiles(model.historyHeight), 1,
                    GL_R8);
  // If the store could not be made, the occupancy draws are skipped and only the capture is drawn.
  // The trailing 0 is the layer recorded.
  if (occupancy_.texture() != 0) occupancyPass_.record(drawState_, scene.historyArray(), occupancy_, 0);
}

void EffectPasses::drawTrail(const BenchFloors& scene, const EffectSettings& settings,
                             const FrameLayout& layout) const {
  bindVertexArray();
  const CostModel& model = scene.model();
  // The front copy depends on the input, the rounded front-copy and subject-key options, and the
  // order in this frame's layout.
  const cloneweave::FrontCopy front =
      cloneweave::frontCopyOf(scene.input(), scene.maxU(), scene.maxV(), optionIndex(settings.frontCopy),
                              layout.values.order, optionIndex(settings.subjectKey));
  // The mask culls by the scene's occupancy (every layer, recorded once by BenchFloors), not by
  // the store drawCapture writes, so trail timings do not depend on whether a capture ran.
  copyMask_.draw(drawState_, scene.occupancyArray(), cloneweave::occupancyTiles(model.historyWidth),
                 cloneweave::occupancyTiles(model.historyHeight), layout.values, layout.table, layout.drawnCopies,
                 front);
  scene.bindHistoryTarget();
  // Points touch only the tiles the mask keeps, so the target is cleared first and untouched tiles
  // read as transparent; the fullscreen triangle writes every texel and needs no clear.
  if (trailAsPoints_) drawState_.clearToTransparent("trail clear");
  trailProgram_.use();
  // The mask goes on unit 1 before the history on unit 0, which leaves unit 0 active.
  bindTexture(1, GL_TEXTURE_2D_ARRAY, copyMask_.texture());
  bindTexture(0, GL_TEXTURE_2D_ARRAY, scene.historyArray());
  fx::setUniform(trailUniforms_.hist, 0);
  fx::setUniform(trailUniforms_.copyMask, 1);
  trailUniforms_.send(layout.values, layout.table, layout.drawnCopies, true);
  // Tells the shader which vertex path drew it: 1 for tile points, 0 for the fullscreen triangle.
  fx::setUniform(trailUniforms_.tiles, trailAsPoints_ ? 1 : 0);
  if (!trailAsPoints_) {
    drawState_.drawFullscreenTriangle("trail");
    return;
  }
  // One point per occupancy tile, each kTrailPointSide wide.
  drawState_.drawTilePoints(cloneweave::trailPoints(cloneweave::occupancyTiles(model.historyWidth),
                                                    cloneweave::occupancyTiles(model.historyHeight)),
                            cloneweave::kTrailPointSide, "trail");
}

bool EffectPasses::trailShadedAny(const BenchFloors& scene) const {
  // A fullscreen triangle shades every texel, so no readback is needed.
  if (!trailAsPoints_) return true;
  const CostModel& model = scene.model();
  // Four bytes per tile, one RGBA8 texel each.
  std::vector<GLubyte> bits(static_cast<std::size_t>(cloneweave::occupancyTiles(model.historyWidth)) *
                            cloneweave::occupancyTiles(model.historyHeight) * 4);
  bindTexture(0, GL_TEXTURE_2D_ARRAY, copyMask_.texture());
  glGetTexImage(GL_TEXTURE_2D_ARRAY, 0, GL_RGBA, GL_UNSIGNED_BYTE, bits.data());
  bindTexture(0, GL_TEXTURE_2D_ARRAY, 0);
  // A nonzero byte in any channel counts as a kept copy.
  return std::any_of(bits.begin(), bits.end(), [](GLubyte b) { return b != 0; });
}

// Uses no copy mask and no clear, and always draws a fullscreen triangle whatever trailAsPoints_
// is.
void EffectPasses::drawTrailFullRead(const BenchFloors& scene, const FrameLayout& layout) const {
  bindVertexArray();
  scene.bindHistoryTarget();
  fullReadProgram_.use();
  bindTexture(0, GL_TEXTURE_2D_ARRAY, scene.historyArray());
  fx::setUniform(fullReadUniforms_.hist, 0);
  fullReadUniforms_.send(layout.values, layout.table, layout.drawnCopies, false);
  drawState_.drawFullscreenTriangle();
}

void EffectPasses::drawFinal(const BenchFloors& scene, const EffectSettings& settings,
                             const FrameLayout& layout) const {
  bindVertexArray();
  scene.output().bind();
  finalProgram_.use();
  bindTexture(0, GL_TEXTURE_2D, scene.input());
  bindTexture(1, GL_TEXTURE_2D, scene.trailTexture());
  const cloneweave::FinalUniforms& u = finalUniforms_;
  const cloneweave::FrameValues& values = layout.values;
  fx::setUniform(u.in, 0);
  fx::setUniform(u.trail, 1);
  fx::setUniform(u.maxUV, scene.maxU(), scene.maxV());
  // The matte settings match drawCapture's. Look, tint, time, order and glow come from the layout,
  // which changes with each measured frame.
  fx::setUniform(u.matte, optionIndex(settings.subjectKey));
  fx::setUniform(u.thr, settings.keyThreshold);
  fx::setUniform(u.soft, settings.keySoftness);
  fx::setUniform(u.bg, optionIndex(settings.background));
  fx::setUniform(u.bgColor, settings.backgroundColor[0], settings.backgroundColor[1], settings.backgroundColor[2]);
  fx::setUniform(u.look, values.look);
  fx::setUniform(u.tint, values.tint[0], values.tint[1], values.tint[2]);
  fx::setUniform(u.time, values.time);
  fx::setUniform(u.oldestFront, values.order);
  fx::setUniform(u.glow, values.glow);
  fx::setUniform(u.mix, settings.mix);
  drawState_.drawFullscreenTriangle();
  // Unbinds the trail texture and makes unit 0 active again, so later binds that assume unit 0
  // land there.
  bindTexture(1, GL_TEXTURE_2D, 0);
  fx::glProcs.glActiveTexture(GL_TEXTURE0);
}

}  // namespace ffgl_host
