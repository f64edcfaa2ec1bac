// Drives the plugin through its own plugMain, linked into the test program, the way
// a host drives a loaded module: one headless GL context, a small host framebuffer
// and one input texture.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "ffgl/ffgl_abi.h"
#include "tools/hosting/gl_context.h"
#include "tools/hosting/host_framebuffer.h"
#include "tools/hosting/image.h"
#include "tools/hosting/input_texture.h"

namespace soak {

ffgl::FFMixed callPlugMain(ffgl::FFUInt32 code, ffgl::FFMixed input, ffgl::FFInstanceID instance);

// The index of the parameter with this name in the plugin's table; -1 if none.
int parameterIndex(const char* name);

class InProcessHost {
 public:
  // The context, then a width x height host framebuffer and an input texture of the same size.
  static std::unique_ptr<InProcessHost> create(std::uint32_t width, std::uint32_t height, std::string& error);

  // Null when the plugin refuses.
  ffgl::FFInstanceID instantiate(std::uint32_t viewportWidth, std::uint32_t viewportHeight) const;
  bool deinstantiate(ffgl::FFInstanceID instance) const;
  bool setFloat(ffgl::FFInstanceID instance, int index, float value) const;
  bool setBeat(ffgl::FFInstanceID instance, float bpm, float barPhase) const;
  bool resize(ffgl::FFInstanceID instance, std::uint32_t viewportWidth, std::uint32_t viewportHeight) const;
  // Fills the host framebuffer with `background`, binds it and runs one frame on the input texture.
  bool frame(ffgl::FFInstanceID instance, hosting::Rgba8 background) const;

  bool uploadInput(const hosting::Image& picture) const { return input_->upload(picture); }
  hosting::Image readOutput() const { return output_->read(); }

 private:
  InProcessHost() = default;

  // Declared first so that it goes last: the GL objects below need it current.
  std::unique_ptr<hosting::GlContext> context_;
  std::unique_ptr<hosting::HostFramebuffer> output_;
  std::unique_ptr<hosting::InputTexture> input_;
};

}  // namespace soak
