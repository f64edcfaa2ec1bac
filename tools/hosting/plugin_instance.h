// One plugin instance (FF_INSTANTIATE_GL ... FF_DEINSTANTIATE_GL) and the
// per-instance calls a host makes. Creation, destruction and frames need the
// host's GL context current, as in a real host.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ffgl/ffgl_abi.h"
#include "tools/hosting/plugin_module.h"

namespace hosting {

class PluginInstance {
 public:
  // FF_INSTANTIATE_GL with the viewport. On failure returns null with the reason.
  static std::unique_ptr<PluginInstance> create(std::shared_ptr<PluginModule> module,
                                                const ffgl::FFGLViewportStruct& viewport, std::string& error);

  PluginInstance(std::shared_ptr<PluginModule> module, ffgl::FFInstanceID id);
  PluginInstance(const PluginInstance&) = delete;
  PluginInstance& operator=(const PluginInstance&) = delete;
  // Deinstantiates unless deinstantiate() already did.
  ~PluginInstance();

  ffgl::FFInstanceID id() const { return id_; }
  const PluginModule& module() const { return *module_; }

  ffgl::FFResult setFloat(ffgl::FFUInt32 index, float value) const;
  ffgl::FFResult setText(ffgl::FFUInt32 index, const char* text) const;
  // FF_GET_PARAMETER for a float parameter; empty on FF_FAIL.
  std::optional<float> getFloat(ffgl::FFUInt32 index) const;
  // FF_GET_PARAMETER_DISPLAY; empty when the plugin answers null or FF_FAIL.
  std::optional<std::string> display(ffgl::FFUInt32 index) const;
  // FF_GET_PARAM_DISPLAY_NAME; empty on FF_FAIL. An empty text means "the name".
  std::optional<std::string> displayName(ffgl::FFUInt32 index) const;
  // FF_GET_PARAMETER_EVENTS: asks for the count, then collects (and so clears)
  // that many. Empty on FF_FAIL.
  std::optional<std::vector<ffgl::ParamEventStruct>> takePendingEvents() const;

  ffgl::FFResult setBeatInfo(float bpm, float barPhase) const;
  ffgl::FFResult setTime(double seconds) const;
  ffgl::FFResult resize(const ffgl::FFGLViewportStruct& viewport) const;
  // FF_PROCESS_OPENGL with a record built from one input texture. The host's
  // framebuffer must be bound, with its viewport, before the call.
  ffgl::FFResult processFrame(const ffgl::FFGLTextureStruct& input, ffgl::FFUInt32 hostFramebuffer) const;
  ffgl::FFResult processFrame(const ffgl::ProcessOpenGLStruct& record) const;

  // FF_DEINSTANTIATE_GL now, for hosts and tests that want its result.
  ffgl::FFResult deinstantiate();

 private:
  std::shared_ptr<PluginModule> module_;
  ffgl::FFInstanceID id_;
};

}  // namespace hosting
