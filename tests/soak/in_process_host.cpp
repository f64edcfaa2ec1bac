#include "tests/soak/in_process_host.h"

#include <cstring>

#include "tools/hosting/ffgl_values.h"

// Defined by the plugin linked into this same program, so calls go straight to it with no module
// loading.
extern "C" ffgl::FFMixed plugMain(ffgl::FFUInt32 functionCode, ffgl::FFMixed inputValue,
                                  ffgl::FFInstanceID instanceID);

namespace soak {

using namespace ffgl;

FFMixed callPlugMain(FFUInt32 code, FFMixed input, FFInstanceID instance) { return plugMain(code, input, instance); }

// Searches the names in order through FF_GET_PARAMETER_NAME and returns the first index whose text
// matches exactly; for example "Copies" gives 10. A null text is skipped, and -1 means no
// parameter has that name.
int parameterIndex(const char* name) {
  const FFUInt32 count = plugMain(FF_GET_NUM_PARAMETERS, hosting::mixedUInt(0), nullptr).UIntValue;
  for (FFUInt32 i = 0; i < count; ++i) {
    const char* text = hosting::textOf(plugMain(FF_GET_PARAMETER_NAME, hosting::mixedUInt(i), nullptr));
    if (text && std::strcmp(text, name) == 0) return static_cast<int>(i);
  }
  return -1;
}

std::unique_ptr<InProcessHost> InProcessHost::create(std::uint32_t width, std::uint32_t height, std::string& error) {
  std::unique_ptr<InProcessHost> result(new InProcessHost);
  // The context is made first because the framebuffer and the texture are GL objects. On any
  // failure the step writes error, nullptr is returned, and the partly built host is destroyed.
  result->context_ = hosting::createHeadlessContext(error);
  if (!result->context_) return nullptr;
  result->output_ = hosting::HostFramebuffer::create(width, height, error);
  if (!result->output_) return nullptr;
  // The input is transparent black, 0 in every channel.
  result->input_ = hosting::InputTexture::create(hosting::Image::filled(width, height, {0, 0, 0, 0}), 0, 0, error);
  if (!result->input_) return nullptr;
  return result;
}

FFInstanceID InProcessHost::instantiate(std::uint32_t viewportWidth, std::uint32_t viewportHeight) const {
  const FFGLViewportStruct viewport{0, 0, viewportWidth, viewportHeight};
  const FFMixed result = plugMain(FF_INSTANTIATE_GL, hosting::mixedPointer(&viewport), nullptr);
  // A null answer and a failure both become nullptr.
  return hosting::isNullOrFail(result) ? nullptr : result.PointerValue;
}

bool InProcessHost::deinstantiate(FFInstanceID instance) const {
  return !hosting::isFail(plugMain(FF_DEINSTANTIATE_GL, hosting::mixedUInt(0), instance));
}

bool InProcessHost::setFloat(FFInstanceID instance, int index, float value) const {
  SetParameterStruct set{};
  set.ParameterNumber = static_cast<FFUInt32>(index);
  set.NewParameterValue = hosting::mixedFloat(value);
  return !hosting::isFail(plugMain(FF_SET_PARAMETER, hosting::mixedPointer(&set), instance));
}

bool InProcessHost::setBeat(FFInstanceID instance, float bpm, float barPhase) const {
  const SetBeatinfoStruct beat{bpm, barPhase};
  return !hosting::isFail(plugMain(FF_SET_BEATINFO, hosting::mixedPointer(&beat), instance));
}

bool InProcessHost::resize(FFInstanceID instance, std::uint32_t viewportWidth, std::uint32_t viewportHeight) const {
  const FFGLViewportStruct viewport{0, 0, viewportWidth, viewportHeight};
  return !hosting::isFail(plugMain(FF_RESIZE, hosting::mixedPointer(&viewport), instance));
}

bool InProcessHost::frame(FFInstanceID instance, hosting::Rgba8 background) const {
  // The output is cleared to the background colour and bound before the call; HostFBO passes its
  // name, so the plugin draws into it. The texture record and its pointer array live on the stack
  // for the duration of the call only.
  output_->fill(background);
  output_->bind();
  FFGLTextureStruct texture = input_->record();
  FFGLTextureStruct* textures[] = {&texture};
  ProcessOpenGLStruct record{};
  record.numInputTextures = 1;
  record.inputTextures = textures;
  record.HostFBO = output_->name();
  return !hosting::isFail(plugMain(FF_PROCESS_OPENGL, hosting::mixedPointer(&record), instance));
}

}  // namespace soak
