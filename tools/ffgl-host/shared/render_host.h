// The host side of a render, in the verb's worker process: one FFGL 2.x effect
// module, the host's output framebuffer and input texture at the render size on
// the worker's GL context, and the calls a video host makes for each frame.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "tools/ffgl-host/shared/render_failure.h"
#include "tools/hosting/gl_context.h"
#include "tools/hosting/host_session.h"
#include "tools/hosting/input_texture.h"
#include "tools/hosting/transport.h"
#include "tools/isolation/verb_worker.h"

namespace ffgl_host {

class RenderHost {
 public:
  // Checks that the module loaded (`session`, null with `loadError` when it did
  // not) is an effect that takes one input.
  static std::unique_ptr<RenderHost> adopt(std::unique_ptr<hosting::Host> session, const std::string& modulePath,
                                           const std::string& loadError, RenderFailure& failure);

  explicit RenderHost(std::unique_ptr<hosting::Host> session);
  RenderHost(const RenderHost&) = delete;
  RenderHost& operator=(const RenderHost&) = delete;
  // The GL objects go first; the module last.
  ~RenderHost();

  const hosting::PluginMetadata& metadata() const { return session_->metadata(); }
  const std::shared_ptr<hosting::PluginModule>& module() const { return session_->module(); }

  // Creates the output framebuffer and the input texture on the current context.
  bool startGl(std::uint32_t width, std::uint32_t height, RenderFailure& failure);

  // FF_INSTANTIATE_GL at the render size. The instance must be gone before this
  // host is.
  std::unique_ptr<hosting::PluginInstance> instantiate(RenderFailure& failure) const;

  // Uploads `input`, sends time and tempo, processes the frame into the output
  // framebuffer and reads it back, bottom row first.
  bool renderFrame(const hosting::PluginInstance& instance, const hosting::Image& input,
                   const hosting::Transport& transport, hosting::Image& output, RenderFailure& failure) const;

 private:
  std::unique_ptr<hosting::Host> session_;
  std::unique_ptr<hosting::HostFramebuffer> output_;
  std::unique_ptr<hosting::InputTexture> input_;
  std::uint32_t width_ = 0, height_ = 0;
};

// A render host in a verb's worker, with the GL context it draws on.
struct WorkerRenderHost {
  std::unique_ptr<hosting::GlContext> context;  // outlives the host
  std::unique_ptr<RenderHost> host;
};

// In a verb's worker: the GL context made first (a GL driver starts threads of its
// own, which must not be taken for the plugin's), then the module loaded and
// adopted, its unanswered ranges noted. A failure ends the worker.
WorkerRenderHost openRenderHostInWorker(VerbWorker& worker, const std::string& modulePath);

}  // namespace ffgl_host
