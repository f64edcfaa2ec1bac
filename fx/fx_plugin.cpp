/*
 * Runs the shared frame flow around each effect. InitGL builds the shared draw objects and then
 * the effect's own. ProcessOpenGL turns the host's input texture, the clock and the beat into a
 * FrameContext, and wraps RenderEffect in DrawState's save and restore of host GL state. DeInitGL
 * tears both down. glReady gates ProcessOpenGL, so frames before a successful InitGL or after
 * DeInitGL fail.
 */
#include "fx/fx_plugin.h"

#include "fx/gl/gl_procs.h"

namespace fx {

using ffgl::FF_FAIL;
using ffgl::FF_SUCCESS;
using ffgl::FFResult;

FxPlugin::FxPlugin(const EffectDescriptor& effect) : descriptor(effect) {
  // Exactly one input, and the host may send time.
  SetMinInputs(1);
  SetMaxInputs(1);
  SetTimeSupported(true);
}

FFResult FxPlugin::InitGL(const ffgl::FFGLViewportStruct& hostViewport) {
  if (!drawState.createObjects()) return FF_FAIL;
  if (!InitEffectGL()) {
    // On failure both the effect's partial objects and the shared ones are released, so a failed
    // InitGL leaves nothing behind for DeInitGL.
    ReleaseEffectGL();
    drawState.releaseObjects();
    return FF_FAIL;
  }
  glReady = true;
  effectGLReady = true;
  viewport = hostViewport;
  return FF_SUCCESS;
}

FFResult FxPlugin::DeInitGL() {
  if (effectGLReady) ReleaseEffectGL();
  effectGLReady = false;
  drawState.releaseObjects();
  glReady = false;
  return FF_SUCCESS;
}

FFResult FxPlugin::ProcessOpenGL(const ffgl::ProcessOpenGLStruct* record) {
  if (!glReady || !record || record->numInputTextures == 0 || !record->inputTextures) return FF_FAIL;
  const ffgl::FFGLTextureStruct* input = record->inputTextures[0];
  if (!input || input->Handle == 0 || input->Width == 0 || input->Height == 0) return FF_FAIL;

  FrameContext frame;
  // Read before clock.step increments the counter, so the first frame has index 0.
  frame.frameIndex = clock.frameCounter;
  const double step = clock.step(clockSeconds(), fixedStepSetting());
  frame.inputTexture = input->Handle;
  // The host texture can be larger than the picture: a 1280-wide picture in a 2048-wide texture
  // gives maxU 0.625. A zero hardware size is treated as an exact fit.
  frame.maxU = input->HardwareWidth == 0 ? 1.0f
                                         : static_cast<float>(input->Width) / static_cast<float>(input->HardwareWidth);
  frame.maxV = input->HardwareHeight == 0
                   ? 1.0f
                   : static_cast<float>(input->Height) / static_cast<float>(input->HardwareHeight);
  frame.inputWidth = input->Width;
  frame.inputHeight = input->Height;
  // A zero viewport dimension falls back to the input size.
  frame.outputWidth = viewport.width != 0 ? viewport.width : input->Width;
  frame.outputHeight = viewport.height != 0 ? viewport.height : input->Height;
  frame.time = clock.elapsed;
  frame.deltaTime = static_cast<float>(step);
  frame.bpm = beatTracker.bpm;
  const BeatPosition position = beatTracker.step(step);
  frame.beat = position.beat;
  frame.barPhase = position.barPhase;
  frame.beatEdge = position.beatEdge;
  frame.barEdge = position.barEdge;

  // The fallback values give a usable viewport if the query writes nothing; the saved one is put
  // back after restore, because bindTarget changes it.
  GLint savedViewport[4] = {0, 0, static_cast<GLint>(frame.outputWidth), static_cast<GLint>(frame.outputHeight)};
  glGetIntegerv(GL_VIEWPORT, savedViewport);
  drawState.beginFrame(record->HostFBO);
  RenderEffect(frame);
  // Leaves the host framebuffer bound at the output size before restore puts back the host's own
  // bindings.
  drawState.bindHostFramebuffer(static_cast<GLsizei>(frame.outputWidth), static_cast<GLsizei>(frame.outputHeight));
  drawState.restore();
  glViewport(savedViewport[0], savedViewport[1], savedViewport[2], savedViewport[3]);
  return FF_SUCCESS;
}

// Frame time comes from FrameClock, so the host's time is accepted and not used.
FFResult FxPlugin::SetTime(double) { return FF_SUCCESS; }

void FxPlugin::SetBeatInfo(float bpm, float barPhase) { beatTracker.setBeatInfo(bpm, barPhase); }

}  // namespace fx
