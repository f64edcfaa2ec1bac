// A host session over one module, driving it in the order FFGL 2.x hosts use:
// load, information record, FF_INITIALISE_V2, description (extended info,
// capabilities, parameter table), then instances and, per frame, time, beat info,
// the host framebuffer bound with its viewport, and FF_PROCESS_OPENGL. The module
// is deinitialised once the session and all its instances are gone.
#pragma once

#include <memory>
#include <string>

#include "tools/hosting/host_framebuffer.h"
#include "tools/hosting/plugin_instance.h"
#include "tools/hosting/plugin_metadata.h"
#include "tools/hosting/plugin_module.h"
#include "tools/hosting/transport.h"

namespace hosting {

class Host {
 public:
  // Loads, identifies (API 2.x required), initialises and describes the module.
  // Needs no GL context. On failure returns null with the reason. `watcher`, when
  // given, is told of every call from the first one on.
  static std::unique_ptr<Host> open(const std::string& modulePath, std::string& error,
                                    CallWatcher watcher = nullptr);

  Host(std::shared_ptr<PluginModule> module, PluginMetadata metadata);

  const std::shared_ptr<PluginModule>& module() const { return module_; }
  const PluginMetadata& metadata() const { return metadata_; }

  // FF_INSTANTIATE_GL with a viewport of (0, 0, width, height). Needs the host's
  // context current.
  std::unique_ptr<PluginInstance> instantiate(std::uint32_t width, std::uint32_t height,
                                              std::string& error) const;

  // What a host does before each frame: FF_SET_TIME (when the plugin takes
  // time), FF_SET_BEATINFO, and the output bound with its viewport.
  void prepareFrame(const PluginInstance& instance, const HostFramebuffer& output,
                    const Transport& transport) const;

  // prepareFrame, then FF_PROCESS_OPENGL with the input and the output's name.
  ffgl::FFResult renderFrame(const PluginInstance& instance, const ffgl::FFGLTextureStruct& input,
                             const HostFramebuffer& output, const Transport& transport) const;

 private:
  std::shared_ptr<PluginModule> module_;
  PluginMetadata metadata_;
};

}  // namespace hosting
