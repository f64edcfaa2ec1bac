/*
 * Wraps a loaded FFGL effect with the GL objects a render needs and drives an instance frame by
 * frame. adopt vets the module. startGl must then create the output framebuffer and input texture
 * and record the size, before instantiate and renderFrame are called. Both of those build a
 * ContextWatch around the plugin call and treat any reported change of the current context as a
 * failure. Errors come back as a RenderFailure carrying an exit code. openRenderHostInWorker ties
 * these steps together inside a verb worker.
 */
#include "tools/ffgl-host/shared/render_host.h"

#include <cstdio>
#include <utility>

namespace ffgl_host {

namespace {

// A frame read back from another context, or none, is no frame of the plugin's.
constexpr const char* kNothingDrawnAfter = "; its frames cannot be read back, so none is written from here on";

}  // namespace

std::unique_ptr<RenderHost> RenderHost::adopt(std::unique_ptr<hosting::Host> session, const std::string& modulePath,
                                              const std::string& loadError, RenderFailure& failure) {
  // Three rejections in order, each with kExitNotAPlugin: the load failed, the module is not an
  // effect, or it needs more than one input.
  if (!session) {
    failure = {kExitNotAPlugin, loadError};
    return nullptr;
  }
  const hosting::PluginMetadata& metadata = session->metadata();
  if (metadata.info.type != ffgl::FF_EFFECT) {
    failure = {kExitNotAPlugin, modulePath + " is a " + hosting::pluginTypeName(metadata.info.type) +
                                    " plugin; render and sheet drive effects"};
    return nullptr;
  }
  if (metadata.caps.minimumInputs > 1) {
    failure = {kExitNotAPlugin, modulePath + " wants " + std::to_string(metadata.caps.minimumInputs) +
                                    " inputs; render and sheet hand an effect one"};
    return nullptr;
  }
  return std::make_unique<RenderHost>(std::move(session));
}

RenderHost::RenderHost(std::unique_ptr<hosting::Host> session) : session_(std::move(session)) {}

RenderHost::~RenderHost() {
  input_.reset();
  output_.reset();
}

bool RenderHost::startGl(std::uint32_t width, std::uint32_t height, RenderFailure& failure) {
  std::string error;
  output_ = hosting::HostFramebuffer::create(width, height, error);
  // The input is made only if the output was, so one check of input_ covers both, and error holds
  // the first message. It starts as transparent black at the render size.
  if (output_) input_ = hosting::InputTexture::create(hosting::Image::filled(width, height, {0, 0, 0, 0}), 0, 0, error);
  if (!input_) {
    failure = {kExitFailure, error};
    return false;
  }
  // The size is stored only on success; instantiate uses it, so calling that before startGl asks
  // for 0 x 0.
  width_ = width;
  height_ = height;
  return true;
}

std::unique_ptr<hosting::PluginInstance> RenderHost::instantiate(RenderFailure& failure) const {
  std::string error;
  const hosting::ContextWatch context;
  std::unique_ptr<hosting::PluginInstance> instance = session_->instantiate(width_, height_, error);
  // A non-empty text from afterCall describes how the plugin left the context, and it goes into
  // the message.
  if (const std::string change = context.afterCall(); !change.empty()) {
    failure = {kExitFailure, "instantiating (code 18), the plugin " + change + kNothingDrawnAfter};
    return nullptr;
  }
  // A null instance with no context change means the plugin refused, which gets its own exit code.
  if (!instance) failure = {kExitPluginRefused, error};
  return instance;
}

bool RenderHost::renderFrame(const hosting::PluginInstance& instance, const hosting::Image& input,
                             const hosting::Transport& transport, hosting::Image& output,
                             RenderFailure& failure) const {
  if (!input_->upload(input)) {
    failure = {kExitFailure, "an input frame of the wrong size"};
    return false;
  }
  const hosting::ContextWatch context;
  // The current transport is sent with the frame, and the plugin draws into the host's output
  // framebuffer.
  const ffgl::FFResult result = session_->renderFrame(instance, input_->record(), *output_, transport);
  if (const std::string change = context.afterCall(); !change.empty()) {
    failure = {kExitFailure, "in FF_PROCESS_OPENGL (code 17), the plugin " + change + kNothingDrawnAfter};
    return false;
  }
  if (result != ffgl::FF_SUCCESS) {
    failure = {kExitFailure, "the plugin failed FF_PROCESS_OPENGL"};
    return false;
  }
  // The read-back happens only after success, so `output` is left untouched on any failure.
  output = output_->read();
  return true;
}

WorkerRenderHost openRenderHostInWorker(VerbWorker& worker, const std::string& modulePath) {
  WorkerRenderHost opened;
  std::string error;
  opened.context = hosting::createHeadlessContext(error);
  if (!opened.context) worker.fail(kExitFailure, error);
  RenderFailure failure;
  opened.host = RenderHost::adopt(worker.openModule(modulePath, error), modulePath, error, failure);
  // A failure ends the worker, so the loop below only runs with a valid host.
  if (!opened.host) worker.fail(failure.exitCode, failure.message);
  for (const std::string& note : hosting::unansweredRangeNotes(opened.host->metadata())) {
    // Each range the plugin left unanswered becomes a warning, not a failure.
    worker.warn("ffgl-host: note: " + note);
  }
  return opened;
}

}  // namespace ffgl_host
