// The base of every effect of the family: GL set-up and tear-down around the
// effect's own, one fixed frame flow, the clock and beat, and the typed parameter
// registry the host's parameter calls land in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "ffgl/plugin.h"
#include "fx/beat_tracker.h"
#include "fx/frame_clock.h"
#include "fx/frame_context.h"
#include "fx/gl/draw_state.h"
#include "fx/param_spec.h"

namespace fx {

// Some hosts keep only this many characters of a parameter name; names that agree
// that far become one name there, which the host can neither show nor set apart.
constexpr std::size_t kHostParamNameLength = 16;

class FxPlugin : public ffgl::CFFGLPlugin {
 public:
  ~FxPlugin() override = default;

  ffgl::FFResult InitGL(const ffgl::FFGLViewportStruct& hostViewport) override;
  ffgl::FFResult DeInitGL() override;
  const char* GetParameterDisplay(ffgl::FFUInt32 index) override;
  ffgl::FFResult SetFloatParameter(ffgl::FFUInt32 index, float value) override;
  ffgl::FFResult SetTextParameter(ffgl::FFUInt32 index, const char* text) override;
  float GetFloatParameter(ffgl::FFUInt32 index) override;
  const char* GetTextParameter(ffgl::FFUInt32 index) override;
  ffgl::FFResult ProcessOpenGL(const ffgl::ProcessOpenGLStruct* frame) override;
  ffgl::FFResult SetTime(double seconds) override;
  void SetBeatInfo(float bpm, float barPhase) override;

  const EffectDescriptor& Descriptor() const { return descriptor; }
  // For measuring tools that run the effect in their own process (ffgl-host bench):
  // every draw of the following frames is reported to `timer`; null stops it.
  void SetDrawTimer(DrawTimer* timer) { drawState.setDrawTimer(timer); }

 protected:
  explicit FxPlugin(const EffectDescriptor& effect);

  // The effect's part. InitEffectGL builds every GL object it needs; when it fails,
  // ReleaseEffectGL must cope with a partly built state.
  virtual bool InitEffectGL() = 0;
  virtual void ReleaseEffectGL() = 0;
  virtual void RenderEffect(const FrameContext& frame) = 0;

  // Declarations, from the effect's constructor only; each returns its (first) id.
  int AddFloatParam(const char* name, float defaultValue, float min, float max, const char* group = nullptr);
  int AddOptionParam(const char* name, std::initializer_list<const char*> options, int defaultIndex,
                     const char* group = nullptr);
  int AddBoolParam(const char* name, bool defaultValue, const char* group = nullptr);
  int AddEventParam(const char* name, const char* group = nullptr);
  int AddTextParam(const char* name, const char* defaultText = nullptr, const char* group = nullptr);
  // Red under `name`, green and blue under `name` + "_green" and "_blue". Where the
  // green name would pass kHostParamNameLength, both channels take `name` cut to fit
  // (trailing spaces dropped), so that a host keeping that many still tells all three apart.
  int AddColorParam(const char* name, float red, float green, float blue, const char* group = nullptr);
  void FinishParams();

  // True once for every press of an event parameter since the last true answer.
  bool ConsumeEvent(int id);

  DrawState drawState;
  std::vector<ParamSpec> paramSpecs;
  std::vector<float> paramValues;  // read by id every frame; written only by the host
  std::vector<std::string> paramTexts;
  std::vector<std::int32_t> eventCounts;
  std::vector<std::int32_t> eventSeen;
  std::vector<std::string> displayTexts;

 private:
  int declare(ParamSpec spec, float value, std::string text, const char* group);

  EffectDescriptor descriptor;
  bool glReady = false;
  bool effectGLReady = false;
  FrameClock clock;
  BeatTracker beatTracker;
};

}  // namespace fx
