/*
 * Wraps one plugin instance made in a loaded module. Each method packs its arguments into the
 * struct its FFGL function code expects and calls through the shared module with the instance id.
 * create resets the driven module clock before instantiating, and setTime moves it on before
 * passing the time to the plugin, so clock reads follow the host's time. The id is cleared by
 * deinstantiate, which the destructor calls only while an id is still held.
 */
#include "tools/hosting/plugin_instance.h"

#include <utility>

#include "tools/hosting/ffgl_values.h"
#include "tools/hosting/module_clock.h"
#include "tools/hosting/string_query.h"

namespace hosting {

std::unique_ptr<PluginInstance> PluginInstance::create(std::shared_ptr<PluginModule> module,
                                                       const ffgl::FFGLViewportStruct& viewport,
                                                       std::string& error) {
  // A clip starts at the host's time 0: a module whose clock is driven reads it so.
  setModuleClockTime(0.0);
  const ffgl::FFMixed answer = module->callPointer(ffgl::FF_INSTANTIATE_GL, &viewport);
  // A null pointer and a fail code both mean no instance was made.
  if (isNullOrFail(answer)) {
    error = "the plugin refused to instantiate (code 18) at " + std::to_string(viewport.width) + "x" +
            std::to_string(viewport.height);
    return nullptr;
  }
  // The instance shares ownership of the module, so the module stays loaded as long as the
  // instance exists.
  return std::make_unique<PluginInstance>(std::move(module), answer.PointerValue);
}

PluginInstance::PluginInstance(std::shared_ptr<PluginModule> module, ffgl::FFInstanceID id)
    : module_(std::move(module)), id_(id) {}

PluginInstance::~PluginInstance() {
  if (id_) deinstantiate();
}

ffgl::FFResult PluginInstance::setFloat(ffgl::FFUInt32 index, float value) const {
  ffgl::SetParameterStruct change{};
  change.ParameterNumber = index;
  // Float values travel in the FFMixed union; text parameters pass a pointer in the same field.
  change.NewParameterValue = mixedFloat(value);
  return module_->callPointer(ffgl::FF_SET_PARAMETER, &change, id_).UIntValue;
}

ffgl::FFResult PluginInstance::setText(ffgl::FFUInt32 index, const char* text) const {
  ffgl::SetParameterStruct change{};
  change.ParameterNumber = index;
  change.NewParameterValue = mixedPointer(text);
  return module_->callPointer(ffgl::FF_SET_PARAMETER, &change, id_).UIntValue;
}

std::optional<float> PluginInstance::getFloat(ffgl::FFUInt32 index) const {
  const ffgl::FFMixed answer = module_->callUInt(ffgl::FF_GET_PARAMETER, index, id_);
  if (isFail(answer)) return std::nullopt;
  // A fail code means no value; any other answer is read as the float's bits.
  return floatFromBits(answer.UIntValue);
}

std::optional<std::string> PluginInstance::display(ffgl::FFUInt32 index) const {
  // A null text pointer from the plugin gives no value; otherwise the text is copied into a
  // string.
  const char* text = textOf(module_->callUInt(ffgl::FF_GET_PARAMETER_DISPLAY, index, id_));
  if (!text) return std::nullopt;
  return std::string(text);
}

std::optional<std::string> PluginInstance::displayName(ffgl::FFUInt32 index) const {
  std::string text;
  if (queryString(*module_, ffgl::FF_GET_PARAM_DISPLAY_NAME, index, id_, text) != ffgl::FF_SUCCESS) {
    return std::nullopt;
  }
  return text;
}

std::optional<std::vector<ffgl::ParamEventStruct>> PluginInstance::takePendingEvents() const {
  ffgl::GetParamEventsStruct query{};
  // The first call has no buffer and only asks how many events are pending.
  if (module_->callPointer(ffgl::FF_GET_PARAMETER_EVENTS, &query, id_).UIntValue != ffgl::FF_SUCCESS) {
    return std::nullopt;
  }
  std::vector<ffgl::ParamEventStruct> events(query.numEvents);
  // With nothing pending, the second call is skipped.
  if (events.empty()) return events;
  query.events = events.data();
  // The second call fills the buffer, and numEvents may come back smaller.
  if (module_->callPointer(ffgl::FF_GET_PARAMETER_EVENTS, &query, id_).UIntValue != ffgl::FF_SUCCESS) {
    return std::nullopt;
  }
  // Keeps the smaller of the returned count and the buffer's size, so the result never grows past
  // the room given: 3 allotted and 5 reported keeps 3.
  events.resize(query.numEvents < events.size() ? query.numEvents : events.size());
  return events;
}

ffgl::FFResult PluginInstance::setBeatInfo(float bpm, float barPhase) const {
  const ffgl::SetBeatinfoStruct beat{bpm, barPhase};
  return module_->callPointer(ffgl::FF_SET_BEATINFO, &beat, id_).UIntValue;
}

ffgl::FFResult PluginInstance::setTime(double seconds) const {
  // The driven clock is set first, so any clock the plugin reads while handling FF_SET_TIME
  // already answers this time.
  setModuleClockTime(seconds);
  return module_->callPointer(ffgl::FF_SET_TIME, &seconds, id_).UIntValue;
}

ffgl::FFResult PluginInstance::resize(const ffgl::FFGLViewportStruct& viewport) const {
  return module_->callPointer(ffgl::FF_RESIZE, &viewport, id_).UIntValue;
}

ffgl::FFResult PluginInstance::processFrame(const ffgl::FFGLTextureStruct& input,
                                            ffgl::FFUInt32 hostFramebuffer) const {
  // A local copy and a one-element pointer array, since the record takes non-const pointers; both
  // live only for this call.
  ffgl::FFGLTextureStruct texture = input;
  ffgl::FFGLTextureStruct* textures[] = {&texture};
  ffgl::ProcessOpenGLStruct record{};
  record.numInputTextures = 1;
  record.inputTextures = textures;
  record.HostFBO = hostFramebuffer;
  return processFrame(record);
}

ffgl::FFResult PluginInstance::processFrame(const ffgl::ProcessOpenGLStruct& record) const {
  return module_->callPointer(ffgl::FF_PROCESS_OPENGL, &record, id_).UIntValue;
}

ffgl::FFResult PluginInstance::deinstantiate() {
  if (!id_) return ffgl::FF_FAIL;
  const ffgl::FFResult result = module_->callUInt(ffgl::FF_DEINSTANTIATE_GL, 0, id_).UIntValue;
  // Cleared whatever the plugin answered, so the destructor never deinstantiates a second time.
  id_ = nullptr;
  return result;
}

}  // namespace hosting
