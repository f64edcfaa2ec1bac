#include "effects/cloneweave/cloneweave.h"

namespace cloneweave {

Cloneweave::Cloneweave() : fx::FxPlugin(fx::EffectDescriptor{"Orvan Cloneweave", "orvan-cloneweave", "1.0.0"}) {
  lookId = AddOptionParam("Look",
                          {"Original", "Heat Map", "Ghost Fade", "Neon Rainbow", "Mono", "Cyber Blue",
                           "Red Shadows", "Glow Outline", "Black Silhouettes", "Dream Smear"},
                          0, "Look");
  tintColorId = AddColorParam("Tint Color", 1.0f, 0.35f, 0.75f, "Look");
  frontCopyId = AddOptionParam("Front Copy", {"Live Picture", "Styled Like Clones", "Hidden"}, 0, "Look");
  backgroundId = AddOptionParam("Background",
                                {"Input Background", "Black", "Transparent", "Heat Gradient", "Custom Color",
                                 "Full Input Picture"},
                                0, "Look");
  backgroundColorId = AddColorParam("Background Color", 0.55f, 0.04f, 0.05f, "Look");
  directionId = AddOptionParam(
      "Direction", {"Right", "Left", "Up", "Down", "Diagonal", "Depth", "Fan", "Wave", "Circle", "Both Sides"}, 0,
      "Clones");
  copiesId = AddFloatParam("Copies", 12.0f, 2.0f, 32.0f, "Clones");
  delayId = AddFloatParam("Delay", 0.067f, 0.033f, 0.5f, "Clones");
  spacingId = AddFloatParam("Spacing", 0.06f, 0.0f, 0.4f, "Clones");
  scaleStepId = AddFloatParam("Scale Step", 0.0f, -0.08f, 0.08f, "Clones");
  fadeId = AddFloatParam("Fade", 0.08f, 0.0f, 1.0f, "Clones");
  floatId = AddFloatParam("Float", 0.0f, 0.0f, 1.0f, "Clones");
  blurOlderId = AddFloatParam("Blur Older", 0.0f, 0.0f, 1.0f, "Clones");
  orderId = AddOptionParam("Order", {"Newest In Front", "Oldest In Front"}, 0, "Clones");
  captureId = AddOptionParam("Capture", {"Continuous", "On Every Beat", "On Half Beat", "On Every Bar"}, 0, "Clones");
  freezeId = AddEventParam("Freeze", "Clones");
  subjectKeyId = AddOptionParam("Subject Key",
                                {"Input Alpha (keyed)", "Bright Subject", "Dark Subject", "Green Screen",
                                 "Blue Screen", "Whole Picture"},
                                0, "Key");
  keyThresholdId = AddFloatParam("Key Threshold", 0.25f, 0.0f, 1.0f, "Key");
  keySoftnessId = AddFloatParam("Key Softness", 0.08f, 0.0f, 0.5f, "Key");
  qualityId = AddOptionParam("Quality", {"Performance", "Balanced", "High"}, 1, "Output");
  mixId = AddFloatParam("Mix", 1.0f, 0.0f, 1.0f, "Output");
  FinishParams();
}

bool Cloneweave::InitEffectGL() { return true; }

void Cloneweave::ReleaseEffectGL() {}

void Cloneweave::RenderEffect(const fx::FrameContext&) {}

}  // namespace cloneweave
