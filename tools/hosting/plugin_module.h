// A loaded FFGL module: its plugMain, the optional SetLogCallback, and the module's
// global lifetime (FF_INITIALISE_V2 ... FF_DEINITIALISE). Instances keep the module
// alive through shared ownership, so FF_DEINITIALISE is always the last call.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "ffgl/ffgl_abi.h"
#include "tools/hosting/module_library.h"

namespace hosting {

using PlugMainFunction = ffgl::FFMixed(FFGL_CALL*)(ffgl::FFUInt32, ffgl::FFMixed, ffgl::FFInstanceID);
using SetLogCallbackFunction = void(FFGL_CALL*)(ffgl::PFNLog);
// Told of every plugMain call before it is made (`returned` false) and after it
// returns, so that a supervisor can name the call a module ended its process in.
using CallWatcher = std::function<void(ffgl::FFUInt32 code, bool returned)>;

class PluginModule {
 public:
  // Loads the module and resolves its exports. On failure returns null with the
  // reason in `error`.
  static std::shared_ptr<PluginModule> load(const std::string& path, std::string& error);

  PluginModule(std::string path, std::unique_ptr<ModuleLibrary> library, PlugMainFunction plugMain,
               SetLogCallbackFunction setLogCallback);
  PluginModule(const PluginModule&) = delete;
  PluginModule& operator=(const PluginModule&) = delete;
  // Deinitialises the module if this host initialised it, then unloads it.
  ~PluginModule();

  const std::string& path() const { return path_; }
  // An address inside the module (its plugMain), to find the module's image by.
  const void* entryAddress() const { return reinterpret_cast<const void*>(plugMain_); }
  void watchCalls(CallWatcher watcher) { watcher_ = std::move(watcher); }

  ffgl::FFMixed call(ffgl::FFUInt32 code, ffgl::FFMixed input, ffgl::FFInstanceID instance = nullptr) const;
  ffgl::FFMixed callUInt(ffgl::FFUInt32 code, ffgl::FFUInt32 value, ffgl::FFInstanceID instance = nullptr) const;
  ffgl::FFMixed callPointer(ffgl::FFUInt32 code, const void* pointer, ffgl::FFInstanceID instance = nullptr) const;

  bool hasLogCallback() const { return setLogCallback_ != nullptr; }
  // Hands the plugin a log function; ignored when the module does not export
  // SetLogCallback.
  void setLogCallback(ffgl::PFNLog callback) const;

  // FF_INITIALISE_V2 with the input 0 that hosts pass.
  ffgl::FFResult initialise();
  // FF_DEINITIALISE; only once every instance is gone.
  ffgl::FFResult deinitialise();
  bool initialised() const { return initialised_; }

 private:
  std::string path_;
  std::unique_ptr<ModuleLibrary> library_;
  PlugMainFunction plugMain_;
  SetLogCallbackFunction setLogCallback_;
  bool initialised_ = false;
  CallWatcher watcher_;
};

}  // namespace hosting
