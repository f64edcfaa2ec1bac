/*
 * Keeps the plugin's parameter table, input counts and time support, and answers the host's
 * queries from them. Each declaration goes through entry, which grows the table to the index and
 * resets that slot; a typed SetParamInfo overload or SetOptionParamInfo then fills in the default.
 * The range, group, element and display-name setters only touch entries that already exist, so
 * they must come after the declaration. Display-name changes set bits in pendingEvents, which
 * GetParamEvents reports and clears in index order.
 */
#include "ffgl/plugin_manager.h"

#include <algorithm>

namespace ffgl {

const ParamInfo* CFFGLPluginManager::GetParamInfo(FFUInt32 index) const {
  // An index past the end gives null, so a query for an undeclared parameter never reads outside
  // the vector.
  return index < params_.size() ? &params_[index] : nullptr;
}

FFUInt32 CFFGLPluginManager::GetPluginCaps(FFUInt32 capability) const {
  // Unknown capability codes answer FF_FALSE, so the host treats them as unsupported; the two
  // input counts come back as numbers, not as true or false.
  switch (capability) {
    case FF_CAP_SET_TIME:
      return timeSupported_ ? FF_TRUE : FF_FALSE;
    case FF_CAP_MINIMUM_INPUT_FRAMES:
      return minInputs_;
    case FF_CAP_MAXIMUM_INPUT_FRAMES:
      return maxInputs_;
    default:
      return FF_FALSE;
  }
}

FFResult CFFGLPluginManager::GetParamEvents(GetParamEventsStruct& query) {
  // Count-only pass: with events null the host learns how many parameters have pending flags, so
  // it can size its buffer for the second call; counting clears nothing.
  if (!query.events) {
    query.numEvents = static_cast<FFUInt32>(
        std::count_if(params_.begin(), params_.end(), [](const ParamInfo& p) { return p.pendingEvents != 0; }));
    return FF_SUCCESS;
  }
  FFUInt32 written = 0;
  // Stops at numEvents, so a buffer sized by an earlier count is never overrun. With three pending
  // and numEvents 2, the first two by index are written and cleared, the third keeps its flags for
  // the next call, and numEvents becomes 2.
  for (FFUInt32 i = 0; i < params_.size() && written < query.numEvents; ++i) {
    if (params_[i].pendingEvents == 0) continue;
    query.events[written].ParameterNumber = i;
    query.events[written].eventFlags = params_[i].pendingEvents;
    // Clearing each flag as it is written means every event is reported once.
    params_[i].pendingEvents = 0;
    ++written;
  }
  query.numEvents = written;
  return FF_SUCCESS;
}

ParamInfo& CFFGLPluginManager::entry(FFUInt32 index, const char* name, FFUInt32 type) {
  // Declaring index 5 on a table of 2 grows it to 6; slots 2 to 4 stay default-constructed until
  // they are declared.
  if (index >= params_.size()) params_.resize(index + 1);
  ParamInfo& info = params_[index];
  // Resets every field, so redeclaring an index drops its old range, group, elements and pending
  // events.
  info = ParamInfo{};
  info.name = name ? name : "";
  info.type = type;
  return info;
}

void CFFGLPluginManager::SetParamInfo(FFUInt32 index, const char* name, FFUInt32 type, float defaultValue) {
  ParamInfo& info = entry(index, name, type);
  // Only standard sliders are clamped: a default of 2.5 becomes 1.0 and -0.3 becomes 0.0; other
  // types keep the value as given.
  info.defaultValue = type == FF_TYPE_STANDARD ? std::clamp(defaultValue, 0.0f, 1.0f) : defaultValue;
}

void CFFGLPluginManager::SetParamInfo(FFUInt32 index, const char* name, FFUInt32 type, bool defaultValue) {
  entry(index, name, type).defaultValue = defaultValue ? 1.0f : 0.0f;
}

void CFFGLPluginManager::SetParamInfo(FFUInt32 index, const char* name, FFUInt32 type, const char* defaultText) {
  entry(index, name, type).defaultText = defaultText ? defaultText : "";
}

void CFFGLPluginManager::SetOptionParamInfo(FFUInt32 index, const char* name, FFUInt32 elementCount,
                                            float defaultValue) {
  ParamInfo& info = entry(index, name, FF_TYPE_OPTION);
  info.defaultValue = defaultValue;
  // Element slots start empty; SetParamElementInfo fills them afterwards and ignores elements at
  // or past this count.
  info.elements.resize(elementCount);
}

void CFFGLPluginManager::SetParamElementInfo(FFUInt32 index, FFUInt32 element, const char* name, float value) {
  ParamInfo* info = FindParamInfo(index);
  if (!info || element >= info->elements.size()) return;
  info->elements[element] = ParamElement{name ? name : "", value};
}

ParamInfo* CFFGLPluginManager::FindParamInfo(FFUInt32 index) {
  return index < params_.size() ? &params_[index] : nullptr;
}

void CFFGLPluginManager::SetParamRange(FFUInt32 index, float min, float max) {
  if (ParamInfo* info = FindParamInfo(index)) info->range = RangeStruct{min, max};
}

void CFFGLPluginManager::SetParamGroup(FFUInt32 index, const char* group) {
  if (ParamInfo* info = FindParamInfo(index)) info->group = group ? group : "";
}

void CFFGLPluginManager::SetParamDisplayName(FFUInt32 index, const char* text, bool raiseEvent) {
  ParamInfo* info = FindParamInfo(index);
  if (!info) return;
  const char* newText = text ? text : "";
  // Comparing before assigning means setting the same text twice raises no second event.
  if (info->displayName == newText) return;
  info->displayName = newText;
  // OR keeps any flags that GetParamEvents has not yet collected.
  if (raiseEvent) info->pendingEvents |= FF_EVENT_FLAG_DISPLAY_NAME;
}

}  // namespace ffgl
