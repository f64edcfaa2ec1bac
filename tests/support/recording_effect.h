// A test-only effect: records every FrameContext the framework hands it, counts its
// GL set-up and tear-down, and does in RenderEffect what a test asks, the way a real
// effect would (its own target, textures through the draw state, full-screen fills).
#pragma once

#include <vector>

#include "fx/fx_plugin.h"
#include "fx/gl/gl_api.h"

namespace testing_support {

// A linked program that covers the bound target with the colour in "uColor": a
// full-screen triangle from gl_VertexID, at depth 0.5 in window space. 0 on failure.
GLuint buildFillProgram();

// What RenderEffect does after recording the frame.
struct RenderActions {
  GLuint target = 0;  // bound with its size through the draw state; 0 for none
  GLsizei targetWidth = 0;
  GLsizei targetHeight = 0;
  bool fillHost = false;  // bind the host framebuffer at the output size and fill it
  bool fillTarget = false;
  float fillColor[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  GLuint texture2D = 0;       // bound through the draw state on units 0 and 1
  GLuint textureArray = 0;    // bound through the draw state on unit 0, before the 2D one
  GLuint arrayBuffer = 0;     // left bound to GL_ARRAY_BUFFER
  bool leaveBlendOn = false;  // additive reverse-subtract blending, left enabled
};

class RecordingEffect final : public fx::FxPlugin {
 public:
  RecordingEffect();

  using fx::FxPlugin::drawState;

  bool failInit = false;  // InitEffectGL answers false, having built nothing
  RenderActions actions;

  std::vector<fx::FrameContext> frames;
  int initCalls = 0;
  int releaseCalls = 0;
  GLuint vertexArrayAtInit = 0;  // the draw state's vertex array as InitEffectGL saw it
  GLuint fillProgram = 0;

 protected:
  bool InitEffectGL() override;
  void ReleaseEffectGL() override;
  void RenderEffect(const fx::FrameContext& frame) override;

 private:
  void fill();
};

}  // namespace testing_support
