// The clone-trail effect: keys the performer out of each captured frame, keeps the
// keyed frames in a ring, and draws delayed, styled copies behind the live picture.
#pragma once

#include <array>

#include "effects/cloneweave/capture_schedule.h"
#include "effects/cloneweave/capture_source.h"
#include "effects/cloneweave/copy_mask.h"
#include "effects/cloneweave/final_variants.h"
#include "effects/cloneweave/frame_history.h"
#include "effects/cloneweave/occupancy_pass.h"
#include "effects/cloneweave/pass_uniforms.h"
#include "effects/cloneweave/trail_source.h"
#include "fx/fx_plugin.h"
#include "fx/gl/render_target.h"
#include "fx/gl/shader_program.h"

namespace cloneweave {

struct HistorySizing;
struct FrameValues;
struct CopyTable;

class Cloneweave final : public fx::FxPlugin {
 public:
  Cloneweave();

 protected:
  bool InitEffectGL() override;
  void ReleaseEffectGL() override;
  void RenderEffect(const fx::FrameContext& frame) override;

 private:
  float value(int id) const { return paramValues[static_cast<std::size_t>(id)]; }
  int optionIndex(int id) const { return static_cast<int>(value(id) + 0.5f); }

  void sizeHistory(const HistorySizing& sizing);
  void stepFreeze();
  void capture(const fx::FrameContext& frame);
  void drawTrail(const FrameValues& values, const CopyTable& table, int copies, const FrontCopy& front);
  void drawFinal(const fx::FrameContext& frame, const FrameValues& values, float mix);

  int lookId;
  int tintColorId;
  int frontCopyId;
  int backgroundId;
  int backgroundColorId;
  int directionId;
  int copiesId;
  int delayId;
  int spacingId;
  int scaleStepId;
  int fadeId;
  int floatId;
  int blurOlderId;
  int orderId;
  int captureId;
  int freezeId;
  int subjectKeyId;
  int keyThresholdId;
  int keySoftnessId;
  int qualityId;
  int mixId;

  std::array<fx::ShaderProgram, kCapturePrograms> capturePrograms;
  std::array<fx::ShaderProgram, kTrailPrograms> trailPrograms;
  std::array<fx::ShaderProgram, kFinalPrograms> finalPrograms;
  std::array<CaptureUniforms, kCapturePrograms> captureUniforms{};
  std::array<TrailUniforms, kTrailPrograms> trailUniforms{};
  std::array<FinalUniforms, kFinalPrograms> finalUniforms{};
  // Set by each build: the next capture, trail and final passes first draw each of
  // their programs once, so that a driver compiling lazily does it then rather than
  // at a switch.
  bool captureWarmUpPending = false;
  bool trailWarmUpPending = false;
  bool finalWarmUpPending = false;
  // Whether this GL draws points as large as the culled trail's squares (GL 4.1
  // promises only 1 pixel); without, the trail pass is one triangle over the target.
  bool trailAsPoints = false;
  OccupancyPass occupancyPass;
  CopyMask copyMask;
  FrameHistory history;
  fx::RenderTarget trailTarget;
  CaptureState captureState;
  float effectTime = 0.0f;
  bool frozen = false;
  bool freezeLabelPending = false;
};

}  // namespace cloneweave
