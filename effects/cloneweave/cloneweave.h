// The clone-trail effect: keys the performer out of each captured frame, keeps the
// keyed frames in a ring, and draws delayed, styled copies behind the live picture.
#pragma once

#include "fx/fx_plugin.h"

namespace cloneweave {

class Cloneweave final : public fx::FxPlugin {
 public:
  Cloneweave();

 protected:
  bool InitEffectGL() override;
  void ReleaseEffectGL() override;
  void RenderEffect(const fx::FrameContext& frame) override;

 private:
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
};

}  // namespace cloneweave
