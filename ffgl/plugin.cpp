/*
 * Supplies CFFGLPlugin's defaults. The viewport is kept on InitGL and on every Resize. Parameter
 * access and drawing fail or return null unless a derived plugin overrides them, while lifecycle
 * calls succeed and do nothing.
 */
#include "ffgl/plugin.h"

namespace ffgl {

FFResult CFFGLPlugin::InitGL(const FFGLViewportStruct& hostViewport) {
  viewport = hostViewport;
  return FF_SUCCESS;
}

FFResult CFFGLPlugin::DeInitGL() { return FF_SUCCESS; }

const char* CFFGLPlugin::GetParameterDisplay(FFUInt32) { return nullptr; }

// instantiate writes every parameter's default first, so a plugin with parameters that keeps this
// setter fails to instantiate.
FFResult CFFGLPlugin::SetFloatParameter(FFUInt32, float) { return FF_FAIL; }

FFResult CFFGLPlugin::SetTextParameter(FFUInt32, const char*) { return FF_FAIL; }

float CFFGLPlugin::GetFloatParameter(FFUInt32) { return 0.0f; }

const char* CFFGLPlugin::GetTextParameter(FFUInt32) { return nullptr; }

FFResult CFFGLPlugin::ProcessOpenGL(const ProcessOpenGLStruct*) { return FF_FAIL; }

FFResult CFFGLPlugin::SetTime(double) { return FF_SUCCESS; }

void CFFGLPlugin::SetBeatInfo(float, float) {}

void CFFGLPlugin::SetHostInfo(const char* name, const char* version) {
  hostName_ = name ? name : "";
  hostVersion_ = version ? version : "";
}

void CFFGLPlugin::SetSampleRate(FFUInt32 rate) { sampleRate_ = rate; }

FFUInt32 CFFGLPlugin::GetInputStatus(FFUInt32 input) {
  // With one input, for example, input 0 reports in use and input 1 gives FF_FAIL.
  return input < GetMaxInputs() ? FF_INPUT_INUSE : FF_FAIL;
}

const char* CFFGLPlugin::GetShortName() { return nullptr; }

FFResult CFFGLPlugin::Connect() { return FF_SUCCESS; }

FFResult CFFGLPlugin::Disconnect() { return FF_SUCCESS; }

FFResult CFFGLPlugin::Resize(const FFGLViewportStruct& hostViewport) {
  viewport = hostViewport;
  return FF_SUCCESS;
}

}  // namespace ffgl
