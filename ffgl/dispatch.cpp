#include "ffgl/dispatch.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <vector>

#include "ffgl/plugin_registration.h"
#include "ffgl/reader_writer_lock.h"
#include "fx/gl/gl_procs.h"

namespace ffgl {

namespace {

// Process-wide state of the host boundary. A host may drive different instances
// from different threads, each with its own context (calls into one instance never
// overlap), while another thread makes or ends instances: the set of live
// instances is looked up on every call, under a shared lock that only making and
// ending an instance take exclusively. The prototype and the entry-point load
// change seldom and take theirs exclusively.
ReaderWriterLock prototypeLock;
std::unique_ptr<CFFGLPlugin> prototype;
ReaderWriterLock liveInstancesLock;
std::vector<CFFGLPlugin*> liveInstances;  // identifiers handed out and not yet deinstantiated
std::atomic<PFNLog> hostLog{nullptr};
ReaderWriterLock glLoadLock;
int glLoadResult = -1;  // -1 until the first GL instantiation tried

FFMixed result(FFUInt32 value) {
  FFMixed mixed;
  mixed.PointerValue = nullptr;  // all eight bytes defined before the low four are set
  mixed.UIntValue = value;
  return mixed;
}

FFMixed pointer(const void* address) {
  FFMixed mixed;
  mixed.PointerValue = const_cast<void*>(address);
  return mixed;
}

FFMixed floatBits(float value) {
  FFUInt32 bits;
  std::memcpy(&bits, &value, sizeof bits);
  return result(bits);
}

float floatOf(FFMixed input) {
  float value;
  std::memcpy(&value, &input.UIntValue, sizeof value);
  return value;
}

const FFMixed kFail = result(FF_FAIL);

CFFGLPlugin* liveInstance(FFInstanceID id) {
  auto* candidate = static_cast<CFFGLPlugin*>(id);
  if (!candidate) return nullptr;
  const SharedHold hold(liveInstancesLock);
  return std::find(liveInstances.begin(), liveInstances.end(), candidate) != liveInstances.end() ? candidate
                                                                                                  : nullptr;
}

CFFGLPlugin* prototypeInstance() {
  const ExclusiveHold hold(prototypeLock);
  if (!prototype) prototype = registeredPlugin().factory();
  return prototype.get();
}

// Codes that name an instance when the host gives one, else the prototype. A
// non-null identifier that is not live is refused rather than trusted.
CFFGLPlugin* tableOwner(FFInstanceID id) { return id ? liveInstance(id) : prototypeInstance(); }

bool isTextType(FFUInt32 type) { return type == FF_TYPE_TEXT || type == FF_TYPE_FILE; }

// Copies at most maxToWrite bytes, without a terminating NUL: the host zeroes its buffer.
FFResult copyToHostBuffer(const std::string& text, const StringBufferStruct& buffer) {
  if (!buffer.address) return FF_FAIL;
  const std::size_t count = std::min<std::size_t>(text.size(), buffer.maxToWrite);
  std::memcpy(buffer.address, text.data(), count);
  return FF_SUCCESS;
}

FFMixed instantiate(const FFGLViewportStruct* hostViewport) {
  if (!hostViewport) return kFail;
  std::unique_ptr<CFFGLPlugin> plugin = registeredPlugin().factory();
  for (FFUInt32 i = 0; i < plugin->GetNumParams(); ++i) {
    const ParamInfo& info = *plugin->GetParamInfo(i);
    const FFResult written = isTextType(info.type) ? plugin->SetTextParameter(i, info.defaultText.c_str())
                                                   : plugin->SetFloatParameter(i, info.defaultValue);
    if (written != FF_SUCCESS) return kFail;
  }
  // The entry points are resolved once per process; a context that lacked any of
  // them will lack them for every later instance too.
  {
    const ExclusiveHold hold(glLoadLock);
    if (glLoadResult < 0) glLoadResult = fx::loadGlProcs();
    if (glLoadResult != 0) return kFail;
  }
  if (plugin->InitGL(*hostViewport) != FF_SUCCESS) {
    plugin->DeInitGL();
    return kFail;
  }
  {
    const ExclusiveHold hold(liveInstancesLock);
    liveInstances.push_back(plugin.get());
  }
  return pointer(plugin.release());
}

FFMixed deinstantiate(CFFGLPlugin* plugin) {
  plugin->DeInitGL();
  {
    const ExclusiveHold hold(liveInstancesLock);
    liveInstances.erase(std::find(liveInstances.begin(), liveInstances.end(), plugin));
  }
  delete plugin;
  return result(FF_SUCCESS);
}

FFMixed parameterQuery(FFUInt32 code, FFMixed input, FFInstanceID id) {
  CFFGLPlugin* owner = tableOwner(id);
  if (!owner) return code == FF_GET_PARAMETER_NAME ? pointer(nullptr) : kFail;
  const ParamInfo* info = owner->GetParamInfo(input.UIntValue);
  switch (code) {
    case FF_GET_PARAMETER_NAME:
      return pointer(info ? info->name.c_str() : nullptr);
    case FF_GET_PARAMETER_DEFAULT:
      if (!info) return kFail;
      return isTextType(info->type) ? pointer(info->defaultText.c_str()) : floatBits(info->defaultValue);
    case FF_GET_PARAMETER_TYPE:
      return info ? result(info->type) : kFail;
    case FF_GET_NUM_PARAMETER_ELEMENTS:
      return info ? result(static_cast<FFUInt32>(info->elements.size())) : kFail;
    case FF_GET_PARAMETER_USAGE:
      return info ? result(FF_USAGE_STANDARD) : kFail;
    case FF_GET_PRAMETER_VISIBILITY:
      return info ? result(FF_TRUE) : kFail;
    case FF_GET_NUM_FILE_PARAMETER_EXTENSIONS:
    case FF_GET_NUM_ELEMENT_SEPARATORS:
      return info ? result(0) : kFail;
    default:
      return kFail;
  }
}

const ParamElement* elementOf(CFFGLPlugin* owner, const GetParameterElementNameStruct* query) {
  if (!owner || !query) return nullptr;
  const ParamInfo* info = owner->GetParamInfo(query->ParameterNumber);
  if (!info || query->ElementNumber >= info->elements.size()) return nullptr;
  return &info->elements[query->ElementNumber];
}

FFMixed instanceCall(FFUInt32 code, FFMixed input, CFFGLPlugin* plugin) {
  switch (code) {
    case FF_GET_PARAMETER_DISPLAY:
      return pointer(plugin->GetParameterDisplay(input.UIntValue));
    case FF_SET_PARAMETER: {
      const auto* set = static_cast<const SetParameterStruct*>(input.PointerValue);
      if (!set) return kFail;
      const ParamInfo* info = plugin->GetParamInfo(set->ParameterNumber);
      if (!info) return kFail;
      return result(isTextType(info->type)
                        ? plugin->SetTextParameter(set->ParameterNumber,
                                                   static_cast<const char*>(set->NewParameterValue.PointerValue))
                        : plugin->SetFloatParameter(set->ParameterNumber, floatOf(set->NewParameterValue)));
    }
    case FF_GET_PARAMETER: {
      const ParamInfo* info = plugin->GetParamInfo(input.UIntValue);
      if (info && isTextType(info->type)) return pointer(plugin->GetTextParameter(input.UIntValue));
      return floatBits(plugin->GetFloatParameter(input.UIntValue));
    }
    case FF_GET_INPUT_STATUS:
      return result(plugin->GetInputStatus(input.UIntValue));
    case FF_PROCESS_OPENGL:
      return result(plugin->ProcessOpenGL(static_cast<const ProcessOpenGLStruct*>(input.PointerValue)));
    case FF_DEINSTANTIATE_GL:
      return deinstantiate(plugin);
    case FF_SET_TIME: {
      const auto* seconds = static_cast<const double*>(input.PointerValue);
      return seconds ? result(plugin->SetTime(*seconds)) : kFail;
    }
    case FF_CONNECT:
      return result(plugin->Connect());
    case FF_DISCONNECT:
      return result(plugin->Disconnect());
    case FF_RESIZE: {
      const auto* hostViewport = static_cast<const FFGLViewportStruct*>(input.PointerValue);
      return hostViewport ? result(plugin->Resize(*hostViewport)) : kFail;
    }
    case FF_SET_BEATINFO: {
      const auto* beat = static_cast<const SetBeatinfoStruct*>(input.PointerValue);
      if (!beat) return kFail;
      plugin->SetBeatInfo(beat->bpm, beat->barPhase);
      return result(FF_SUCCESS);
    }
    case FF_SET_HOSTINFO: {
      const auto* info = static_cast<const SetHostinfoStruct*>(input.PointerValue);
      if (!info) return kFail;
      plugin->SetHostInfo(info->name, info->version);
      return result(FF_SUCCESS);
    }
    case FF_SET_SAMPLERATE:
      plugin->SetSampleRate(input.UIntValue);
      return result(FF_SUCCESS);
    case FF_GET_PARAMETER_EVENTS: {
      auto* query = static_cast<GetParamEventsStruct*>(input.PointerValue);
      return query ? result(plugin->GetParamEvents(*query)) : kFail;
    }
    case FF_ENABLE_PLUGIN_CAP:
      // Top-left texture orientation is the only capability a host can enable, and
      // this plugin works bottom-left only. Hosts ignore this result anyway.
      return kFail;
    case FF_GET_PARAM_DISPLAY_NAME: {
      auto* query = static_cast<GetStringStruct*>(input.PointerValue);
      if (!query) return kFail;
      const ParamInfo* info = plugin->GetParamInfo(query->parameterNumber);
      return info ? result(copyToHostBuffer(info->displayName, query->stringBuffer)) : kFail;
    }
    default:
      return kFail;
  }
}

FFMixed globalCall(FFUInt32 code, FFMixed input, FFInstanceID id) {
  const PluginRegistration& plugin = registeredPlugin();
  switch (code) {
    case FF_GET_INFO:
      return pointer(&plugin.info);
    case FF_GET_EXTENDED_INFO:
      return pointer(&plugin.extendedInfo);
    case FF_INITIALISE_V2:
      prototypeInstance();
      return result(FF_SUCCESS);
    case FF_DEINITIALISE: {
      const ExclusiveHold hold(prototypeLock);
      prototype.reset();
      return result(FF_SUCCESS);
    }
    case FF_GET_NUM_PARAMETERS:
      return result(prototypeInstance()->GetNumParams());
    case FF_GET_PLUGIN_CAPS:
      return result(prototypeInstance()->GetPluginCaps(input.UIntValue));
    case FF_INSTANTIATE_GL:
      return instantiate(static_cast<const FFGLViewportStruct*>(input.PointerValue));
    case FF_GET_PARAMETER_NAME:
    case FF_GET_PARAMETER_DEFAULT:
    case FF_GET_PARAMETER_TYPE:
    case FF_GET_NUM_PARAMETER_ELEMENTS:
    case FF_GET_PARAMETER_USAGE:
    case FF_GET_PRAMETER_VISIBILITY:
    case FF_GET_NUM_FILE_PARAMETER_EXTENSIONS:
    case FF_GET_NUM_ELEMENT_SEPARATORS:
      return parameterQuery(code, input, id);
    case FF_GET_PARAMETER_ELEMENT_NAME: {
      const ParamElement* element =
          elementOf(tableOwner(id), static_cast<const GetParameterElementNameStruct*>(input.PointerValue));
      return pointer(element ? element->name.c_str() : nullptr);
    }
    case FF_GET_PARAMETER_ELEMENT_VALUE: {
      const ParamElement* element =
          elementOf(tableOwner(id), static_cast<const GetParameterElementValueStruct*>(input.PointerValue));
      return element ? floatBits(element->value) : kFail;
    }
    case FF_GET_RANGE: {
      auto* query = static_cast<GetRangeStruct*>(input.PointerValue);
      CFFGLPlugin* owner = tableOwner(id);
      const ParamInfo* info = query && owner ? owner->GetParamInfo(query->parameterNumber) : nullptr;
      if (!info) return kFail;
      query->range = info->range;
      return result(FF_SUCCESS);
    }
    case FF_GET_THUMBNAIL: {
      // Hosts ask twice: with no buffer for the size, then with a buffer of that size.
      auto* query = static_cast<GetThumbnailStruct*>(input.PointerValue);
      if (!query) return kFail;
      const PluginThumbnail& thumbnail = plugin.thumbnail;
      if (!thumbnail.rgba) {
        query->width = query->height = 0;
        return kFail;
      }
      query->width = thumbnail.width;
      query->height = thumbnail.height;
      if (query->rgbaPixelBuffer) {
        std::memcpy(query->rgbaPixelBuffer, thumbnail.rgba, std::size_t{thumbnail.width} * thumbnail.height * 4);
      }
      return result(FF_SUCCESS);
    }
    case FF_GET_FILE_PARAMETER_EXTENSION:
      return pointer(nullptr);
    case FF_GET_PLUGIN_SHORT_NAME:
      // A global query in FFGL 2.x, asked while hosts describe the plugin, often
      // with no instance yet: the answer cannot depend on the instance argument.
      return pointer(prototypeInstance()->GetShortName());
    case FF_GET_SEPARATOR_ELEMENT_INDEX:
      return kFail;
    case FF_GET_PARAM_GROUP: {
      auto* query = static_cast<GetStringStruct*>(input.PointerValue);
      CFFGLPlugin* owner = tableOwner(id);
      const ParamInfo* info = query && owner ? owner->GetParamInfo(query->parameterNumber) : nullptr;
      return info ? result(copyToHostBuffer(info->group, query->stringBuffer)) : kFail;
    }
    default:
      return kFail;
  }
}

bool isInstanceCode(FFUInt32 code) {
  switch (code) {
    case FF_GET_PARAMETER_DISPLAY:
    case FF_SET_PARAMETER:
    case FF_GET_PARAMETER:
    case FF_GET_INPUT_STATUS:
    case FF_PROCESS_OPENGL:
    case FF_DEINSTANTIATE_GL:
    case FF_SET_TIME:
    case FF_CONNECT:
    case FF_DISCONNECT:
    case FF_RESIZE:
    case FF_SET_BEATINFO:
    case FF_SET_HOSTINFO:
    case FF_SET_SAMPLERATE:
    case FF_GET_PARAMETER_EVENTS:
    case FF_ENABLE_PLUGIN_CAP:
    case FF_GET_PARAM_DISPLAY_NAME:
      return true;
    default:
      return false;
  }
}

}  // namespace

FFMixed dispatch(FFUInt32 code, FFMixed input, FFInstanceID instance) noexcept {
  try {
    if (!isInstanceCode(code)) return globalCall(code, input, instance);
    CFFGLPlugin* plugin = liveInstance(instance);
    if (!plugin) return kFail;  // for the display query too: (char*)0xFFFFFFFF means no instance
    return instanceCall(code, input, plugin);
  } catch (...) {
    // No C++ exception may cross into the host; running out of memory is the only
    // one the plugin's own code can raise.
    return kFail;
  }
}

void setLogCallback(PFNLog callback) noexcept { hostLog.store(callback); }

PFNLog logCallback() noexcept { return hostLog.load(); }

}  // namespace ffgl
