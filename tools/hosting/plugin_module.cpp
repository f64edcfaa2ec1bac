/*
 * Loads a plugin library, finds its exports and funnels every plugMain call through call(), which
 * the UInt and pointer forms wrap. A set watcher is told of each call before and after it runs.
 * initialise and deinitialise track whether FF_DEINITIALISE is still owed, and the destructor
 * sends it if so.
 */
#include "tools/hosting/plugin_module.h"

#include <utility>

#include "tools/hosting/ffgl_values.h"

namespace hosting {

std::shared_ptr<PluginModule> PluginModule::load(const std::string& path, std::string& error) {
  std::string reason;
  std::unique_ptr<ModuleLibrary> library = openModuleLibrary(path, reason);
  if (!library) {
    error = "cannot load " + path + ": " + reason;
    return nullptr;
  }
  // plugMain is required, while SetLogCallback may be missing and is stored as null.
  auto plugMain = reinterpret_cast<PlugMainFunction>(library->symbol("plugMain"));
  if (!plugMain) {
    error = "not an FFGL plugin: no plugMain export in " + path;
    return nullptr;
  }
  auto setLogCallback = reinterpret_cast<SetLogCallbackFunction>(library->symbol("SetLogCallback"));
  return std::make_shared<PluginModule>(path, std::move(library), plugMain, setLogCallback);
}

PluginModule::PluginModule(std::string path, std::unique_ptr<ModuleLibrary> library, PlugMainFunction plugMain,
                           SetLogCallbackFunction setLogCallback)
    : path_(std::move(path)),
      library_(std::move(library)),
      plugMain_(plugMain),
      setLogCallback_(setLogCallback) {}

PluginModule::~PluginModule() {
  // Sends FF_DEINITIALISE only when an initialise call succeeded and deinitialise was not already
  // called.
  if (initialised_) deinitialise();
}

ffgl::FFMixed PluginModule::call(ffgl::FFUInt32 code, ffgl::FFMixed input, ffgl::FFInstanceID instance) const {
  // Without a watcher the call goes straight through. With one, a call that never returns leaves
  // only the `returned` false report behind, naming the code.
  if (!watcher_) return plugMain_(code, input, instance);
  watcher_(code, false);
  const ffgl::FFMixed answer = plugMain_(code, input, instance);
  watcher_(code, true);
  return answer;
}

ffgl::FFMixed PluginModule::callUInt(ffgl::FFUInt32 code, ffgl::FFUInt32 value, ffgl::FFInstanceID instance) const {
  return call(code, mixedUInt(value), instance);
}

ffgl::FFMixed PluginModule::callPointer(ffgl::FFUInt32 code, const void* pointer,
                                        ffgl::FFInstanceID instance) const {
  return call(code, mixedPointer(pointer), instance);
}

void PluginModule::setLogCallback(ffgl::PFNLog callback) const {
  if (setLogCallback_) setLogCallback_(callback);
}

ffgl::FFResult PluginModule::initialise() {
  const ffgl::FFResult result = callUInt(ffgl::FF_INITIALISE_V2, 0).UIntValue;
  // Once any initialise call succeeds the flag stays set; a later failing call does not clear it.
  initialised_ = initialised_ || result == ffgl::FF_SUCCESS;
  return result;
}

ffgl::FFResult PluginModule::deinitialise() {
  // The flag is cleared before the call, so the destructor does not send FF_DEINITIALISE again
  // even if this call fails.
  initialised_ = false;
  return callUInt(ffgl::FF_DEINITIALISE, 0).UIntValue;
}

}  // namespace hosting
