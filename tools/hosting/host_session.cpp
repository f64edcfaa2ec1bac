/*
 * Opens a plugin module as a host would and drives its instances. open loads the module and hooks
 * the call watcher and log callback. It then reads and checks the information record, initialises,
 * and reads extended info, capabilities and parameters into one PluginMetadata; any failure
 * returns null with error set. The resulting Host shares its module with every instance it
 * creates. Its frame methods set time, beat info and the output binding before FF_PROCESS_OPENGL.
 */
#include "tools/hosting/host_session.h"

#include <cstdio>
#include <utility>

#include "tools/hosting/module_clock.h"

namespace hosting {

namespace {

// A null message is printed as an empty line rather than passed to printf.
void FFGL_CALL logToStandardError(char* message) {
  std::fprintf(stderr, "[plugin] %s\n", message ? message : "");
}

}  // namespace

std::unique_ptr<Host> Host::open(const std::string& modulePath, std::string& error, CallWatcher watcher) {
  std::shared_ptr<PluginModule> module = PluginModule::load(modulePath, error);
  if (!module) return nullptr;
  // Set before any further call, so the watcher also sees the information query and the
  // initialisation.
  module->watchCalls(std::move(watcher));
  module->setLogCallback(logToStandardError);

  PluginMetadata metadata;
  if (!readPluginInfo(*module, metadata.info, error)) return nullptr;
  // Only the major version is checked; any 2.x minor is accepted.
  if (metadata.info.apiMajor < 2) {
    error = "plugin speaks FFGL " + std::to_string(metadata.info.apiMajor) + "." +
            std::to_string(metadata.info.apiMinor) + "; this host needs 2.x";
    return nullptr;
  }
  if (module->initialise() != ffgl::FF_SUCCESS) {
    error = "init failed: the plugin refused FF_INITIALISE_V2 (code 34)";
    return nullptr;
  }
  if (!readExtendedInfo(*module, metadata.extended, error)) return nullptr;
  metadata.caps = readCaps(*module);
  if (!readParameters(*module, metadata.parameters, error)) return nullptr;
  return std::make_unique<Host>(std::move(module), std::move(metadata));
}

Host::Host(std::shared_ptr<PluginModule> module, PluginMetadata metadata)
    : module_(std::move(module)), metadata_(std::move(metadata)) {}

std::unique_ptr<PluginInstance> Host::instantiate(std::uint32_t width, std::uint32_t height,
                                                  std::string& error) const {
  const ffgl::FFGLViewportStruct viewport{0, 0, width, height};
  // The instance receives a copy of the shared module pointer, which keeps the module loaded while
  // the instance lives.
  return PluginInstance::create(module_, viewport, error);
}

void Host::prepareFrame(const PluginInstance& instance, const HostFramebuffer& output,
                        const Transport& transport) const {
  // Whether or not the plugin takes the host's time, a clock of its own that is
  // driven reads the frame's.
  setModuleClockTime(transport.seconds);
  if (metadata_.caps.setTime == ffgl::FF_TRUE) instance.setTime(transport.seconds);
  instance.setBeatInfo(transport.bpm, transport.barPhase);
  // Bound after the plugin's time and beat calls, so whatever those calls bind, the output is the
  // bound framebuffer with its viewport when processing starts.
  output.bind();
}

ffgl::FFResult Host::renderFrame(const PluginInstance& instance, const ffgl::FFGLTextureStruct& input,
                                 const HostFramebuffer& output, const Transport& transport) const {
  prepareFrame(instance, output, transport);
  return instance.processFrame(input, output.name());
}

}  // namespace hosting
