// The host-visible side of a plugin: its parameter table, input counts and
// capabilities. Every instance owns one, and so does the prototype the module
// answers metadata queries from.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ffgl/ffgl_abi.h"

namespace ffgl {

struct ParamElement {
  std::string name;
  float value = 0.0f;
};

struct ParamInfo {
  std::string name;
  FFUInt32 type = FF_TYPE_STANDARD;
  float defaultValue = 0.0f;
  std::string defaultText;
  RangeStruct range{0.0f, 1.0f};
  std::string group;
  std::string displayName;
  std::vector<ParamElement> elements;
  std::uint64_t pendingEvents = 0;
};

class CFFGLPluginManager {
 public:
  CFFGLPluginManager() = default;
  virtual ~CFFGLPluginManager() = default;
  CFFGLPluginManager(const CFFGLPluginManager&) = delete;
  CFFGLPluginManager& operator=(const CFFGLPluginManager&) = delete;

  FFUInt32 GetNumParams() const { return static_cast<FFUInt32>(params_.size()); }
  // Null when the index is past the table.
  const ParamInfo* GetParamInfo(FFUInt32 index) const;
  FFUInt32 GetMinInputs() const { return minInputs_; }
  FFUInt32 GetMaxInputs() const { return maxInputs_; }
  bool IsTimeSupported() const { return timeSupported_; }
  FFUInt32 GetPluginCaps(FFUInt32 capability) const;

  // Pending parameter events: with events null, writes how many parameters have
  // any; otherwise fills up to numEvents entries, sets numEvents to the number
  // written and clears what it reported.
  FFResult GetParamEvents(GetParamEventsStruct& query);

 protected:
  void SetMinInputs(FFUInt32 count) { minInputs_ = count; }
  void SetMaxInputs(FFUInt32 count) { maxInputs_ = count; }
  void SetTimeSupported(bool supported) { timeSupported_ = supported; }

  // Declaring an entry with the index of one that exists replaces it. Standard
  // sliders get their default clamped into [0, 1], as older hosts expect
  // normalised values; declarations in real units replace it afterwards.
  void SetParamInfo(FFUInt32 index, const char* name, FFUInt32 type, float defaultValue);
  void SetParamInfo(FFUInt32 index, const char* name, FFUInt32 type, bool defaultValue);
  void SetParamInfo(FFUInt32 index, const char* name, FFUInt32 type, const char* defaultText);
  void SetOptionParamInfo(FFUInt32 index, const char* name, FFUInt32 elementCount, float defaultValue);
  void SetParamElementInfo(FFUInt32 index, FFUInt32 element, const char* name, float value);
  ParamInfo* FindParamInfo(FFUInt32 index);
  void SetParamRange(FFUInt32 index, float min, float max);
  void SetParamGroup(FFUInt32 index, const char* group);
  // Raises the display-name event only when the text actually changes.
  void SetParamDisplayName(FFUInt32 index, const char* text, bool raiseEvent);

 private:
  ParamInfo& entry(FFUInt32 index, const char* name, FFUInt32 type);

  std::vector<ParamInfo> params_;
  FFUInt32 minInputs_ = 1;
  FFUInt32 maxInputs_ = 1;
  bool timeSupported_ = false;
};

}  // namespace ffgl
