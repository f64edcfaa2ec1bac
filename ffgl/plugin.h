// One plugin instance as the host sees it: the per-instance operations plugMain
// forwards, with the defaults a 2.x plugin gives when it has nothing to add.
#pragma once

#include <string>

#include "ffgl/ffgl_abi.h"
#include "ffgl/plugin_manager.h"

namespace ffgl {

class CFFGLPlugin : public CFFGLPluginManager {
 public:
  ~CFFGLPlugin() override = default;

  virtual FFResult InitGL(const FFGLViewportStruct& hostViewport);
  virtual FFResult DeInitGL();
  // Texts handed out stay owned by the instance and valid after the call.
  virtual const char* GetParameterDisplay(FFUInt32 index);
  virtual FFResult SetFloatParameter(FFUInt32 index, float value);
  virtual FFResult SetTextParameter(FFUInt32 index, const char* text);
  virtual float GetFloatParameter(FFUInt32 index);
  virtual const char* GetTextParameter(FFUInt32 index);
  virtual FFResult ProcessOpenGL(const ProcessOpenGLStruct* frame);
  virtual FFResult SetTime(double seconds);
  virtual void SetBeatInfo(float bpm, float barPhase);
  virtual void SetHostInfo(const char* name, const char* version);
  virtual void SetSampleRate(FFUInt32 rate);
  virtual FFUInt32 GetInputStatus(FFUInt32 input);
  virtual const char* GetShortName();
  virtual FFResult Connect();
  virtual FFResult Disconnect();
  virtual FFResult Resize(const FFGLViewportStruct& hostViewport);

  // The host's viewport: set at instantiation, replaced on every resize.
  FFGLViewportStruct viewport{};

 protected:
  CFFGLPlugin() = default;

 private:
  std::string hostName_;
  std::string hostVersion_;
  FFUInt32 sampleRate_ = 0;
};

}  // namespace ffgl
