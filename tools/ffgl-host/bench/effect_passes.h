// The effect's own three programs, built from its sources as the effect builds
// them, and drawn one pass at a time with the uniforms the effect sends. A host
// cannot wait for the plugin's passes one by one; drawn here, each can be timed
// against the fetch floor of its own pass.
#pragma once

#include <memory>
#include <string>

#include "effects/cloneweave/copy_mask.h"
#include "effects/cloneweave/occupancy_pass.h"
#include "effects/cloneweave/pass_uniforms.h"
#include "fx/gl/draw_state.h"
#include "fx/gl/shader_program.h"
#include "tools/ffgl-host/bench/cost_model.h"
#include "tools/ffgl-host/bench/floors.h"
#include "tools/ffgl-host/bench/pass_modes.h"

namespace ffgl_host {

class EffectPasses {
 public:
  // Both need the host's context current. `create` builds the programs the effect
  // draws for `modes`; `createFolded` builds them with every mode compiled in.
  static std::unique_ptr<EffectPasses> create(const PassModes& modes, std::string& error);
  static std::unique_ptr<EffectPasses> createFolded(const PassModes& modes, std::string& error);

  EffectPasses(const EffectPasses&) = delete;
  EffectPasses& operator=(const EffectPasses&) = delete;
  ~EffectPasses();

  // Each draws into the target its pass has in the effect, at its size: capture and
  // trail into a history-sized target, final into the output. The capture is
  // followed by the occupancy draws, the trail preceded by the copy mask, as in
  // the effect's frame.
  void drawCapture(const BenchFloors& scene, const EffectSettings& settings) const;
  void drawTrail(const BenchFloors& scene, const EffectSettings& settings, const FrameLayout& layout) const;
  // Whether the last drawTrail shaded any fragment: drawn as points, a trail whose
  // copy mask holds no copy (the live picture hides all of it) draws none. Reads
  // the mask back, so call it outside a timed draw.
  bool trailShadedAny(const BenchFloors& scene) const;
  // The trail program as it was before it skipped empty source tiles, reading every
  // covering copy everywhere; only `create` builds it.
  void drawTrailFullRead(const BenchFloors& scene, const FrameLayout& layout) const;
  void drawFinal(const BenchFloors& scene, const EffectSettings& settings, const FrameLayout& layout) const;

  // Times every draw of the passes as the effect's own draws are timed in its frame.
  void setDrawTimer(fx::DrawTimer* timer) const { drawState_.setDrawTimer(timer); }

 private:
  EffectPasses() = default;
  static std::unique_ptr<EffectPasses> build(const std::string& capture, const std::string& trail,
                                             const std::string& final, std::string& error);
  void bindVertexArray() const;

  fx::ShaderProgram captureProgram_;
  fx::ShaderProgram trailProgram_;
  fx::ShaderProgram finalProgram_;
  fx::ShaderProgram fullReadProgram_;
  cloneweave::CaptureUniforms captureUniforms_{};
  cloneweave::TrailUniforms trailUniforms_{};
  cloneweave::TrailUniforms fullReadUniforms_{};
  cloneweave::FinalUniforms finalUniforms_{};
  // The trail pass's copy mask, drawn for each frame's layout as the effect draws it;
  // the draw state's vertex array serves every pass.
  mutable cloneweave::CopyMask copyMask_;
  // The occupancy draws that follow every capture in the effect, recorded from the
  // scene's history into a store of one layer of its own.
  mutable cloneweave::OccupancyPass occupancyPass_;
  mutable fx::LayeredFrameStore occupancy_;
  // As the effect decides: the culled trail as points where the GL draws them large enough.
  bool trailAsPoints_ = false;
  mutable fx::DrawState drawState_;
};

}  // namespace ffgl_host
