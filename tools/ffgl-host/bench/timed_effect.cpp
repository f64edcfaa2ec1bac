/*
 * Builds a Cloneweave effect linked into this program, sets each non-text parameter to its default
 * and then applies the given overrides, sets up its GL at the requested viewport, and attaches a
 * draw timer to it. renderFrame then gives it one frame the way a host does, with the transport's
 * time and beat, one input texture and the bound output framebuffer. The destructor releases GL
 * only after a set-up that succeeded.
 */
#include "tools/ffgl-host/bench/timed_effect.h"

#include "effects/cloneweave/cloneweave.h"
#include "tools/hosting/plugin_metadata.h"

namespace ffgl_host {

std::unique_ptr<TimedEffect> TimedEffect::create(std::uint32_t width, std::uint32_t height,
                                                 const std::vector<std::pair<ffgl::FFUInt32, float>>& parameters,
                                                 std::string& error) {
  // This is built with `new` because the constructor is private, which rules out make_unique. It
  // exists before the effect so the timer can be handed over by address.
  std::unique_ptr<TimedEffect> timed(new TimedEffect());
  auto effect = std::make_unique<cloneweave::Cloneweave>();
  for (ffgl::FFUInt32 i = 0; i < effect->GetNumParams(); ++i) {
    const ffgl::ParamInfo& info = *effect->GetParamInfo(i);
    // Only non-text parameters get their float default here. Text parameters keep whatever the
    // effect starts with.
    if (!hosting::isTextType(info.type)) effect->SetFloatParameter(i, info.defaultValue);
  }
  for (const auto& [index, value] : parameters) {
    // Any override the effect refuses ends creation with null and its index in the reason, before
    // any GL set-up is attempted.
    if (effect->SetFloatParameter(index, value) != ffgl::FF_SUCCESS) {
      error = "the linked effect refused parameter " + std::to_string(index);
      return nullptr;
    }
  }
  if (effect->InitGL(ffgl::FFGLViewportStruct{0, 0, width, height}) != ffgl::FF_SUCCESS) {
    // GL is released here because glReady_ is still false on this path, so the destructor of
    // `timed` will not release whatever InitGL created.
    effect->DeInitGL();
    error = "the linked effect's GL set-up failed";
    return nullptr;
  }
  // This is set only after InitGL succeeded, so the destructor releases GL for exactly the
  // instances that have it.
  timed->glReady_ = true;
  effect->SetDrawTimer(&timed->timer_);
  timed->effect_ = std::move(effect);
  return timed;
}

TimedEffect::~TimedEffect() {
  if (glReady_) effect_->DeInitGL();
}

bool TimedEffect::renderFrame(const ffgl::FFGLTextureStruct& input, const hosting::HostFramebuffer& output,
                              const hosting::Transport& transport) {
  effect_->SetTime(transport.seconds);
  effect_->SetBeatInfo(transport.bpm, transport.barPhase);
  output.bind();
  // The input is copied so that inputTextures can hold a non-const pointer without touching the
  // caller's struct.
  ffgl::FFGLTextureStruct texture = input;
  ffgl::FFGLTextureStruct* textures[] = {&texture};
  ffgl::ProcessOpenGLStruct record{};
  record.numInputTextures = 1;
  record.inputTextures = textures;
  // HostFBO names the framebuffer bound just above, the one the effect is to draw into.
  record.HostFBO = output.name();
  return effect_->ProcessOpenGL(&record) == ffgl::FF_SUCCESS;
}

}  // namespace ffgl_host
