// What a module tells plugMain about the one plugin it holds. The module's host/
// folder defines registeredPlugin().
#pragma once

#include <memory>

#include "ffgl/ffgl_abi.h"
#include "ffgl/plugin.h"

namespace ffgl {

struct PluginRegistration {
  PluginInfoStruct info;
  PluginExtendedInfoStruct extendedInfo;
  // Builds one instance, its parameters declared and at their defaults; no GL.
  std::unique_ptr<CFFGLPlugin> (*factory)();
};

const PluginRegistration& registeredPlugin();

}  // namespace ffgl
