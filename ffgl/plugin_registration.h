// What a module tells plugMain about the one plugin it holds. The module's host/
// folder defines registeredPlugin().
#pragma once

#include <memory>

#include "ffgl/ffgl_abi.h"
#include "ffgl/plugin.h"

namespace ffgl {

// The picture a host shows for the plugin in its browser (code 42): RGBA, 8 bits a
// sample, rows from the top, as picture files and the hosts' own user interfaces
// hold them. No pixels: the plugin has no thumbnail.
struct PluginThumbnail {
  FFUInt32 width = 0;
  FFUInt32 height = 0;
  const unsigned char* rgba = nullptr;
};

struct PluginRegistration {
  PluginInfoStruct info;
  PluginExtendedInfoStruct extendedInfo;
  // Builds one instance, its parameters declared and at their defaults; no GL.
  std::unique_ptr<CFFGLPlugin> (*factory)();
  PluginThumbnail thumbnail;
};

const PluginRegistration& registeredPlugin();

}  // namespace ffgl
