// What a host learns about a module before it makes an instance: the information
// record, the extended info, the capabilities and the parameter table, as plain
// values copied out of the plugin's answers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ffgl/ffgl_abi.h"
#include "tools/hosting/plugin_module.h"

namespace hosting {

struct PluginInfo {
  std::uint32_t apiMajor = 0;
  std::uint32_t apiMinor = 0;
  std::string id;    // the four ID bytes
  std::string name;  // up to 16 bytes, cut at the first NUL
  std::uint32_t type = 0;
};

struct ExtendedInfo {
  std::uint32_t versionMajor = 0;
  std::uint32_t versionMinor = 0;
  std::string description;
  std::string about;
};

struct PluginCaps {
  std::uint32_t setTime = 0;
  std::uint32_t minimumInputs = 0;
  std::uint32_t maximumInputs = 0;
  std::uint32_t topLeftOrientation = 0;
};

struct ParameterElement {
  std::string name;
  float value = 0.0f;
};

struct ParameterInfo {
  std::uint32_t index = 0;
  std::string name;
  std::uint32_t type = 0;
  std::uint32_t usage = ffgl::FF_USAGE_STANDARD;
  bool visible = true;
  std::string group;
  float defaultValue = 0.0f;  // in the units of the range; unused for text kinds
  std::string defaultText;    // FF_TYPE_TEXT and FF_TYPE_FILE only
  float min = 0.0f;
  float max = 1.0f;
  std::vector<ParameterElement> elements;  // FF_TYPE_OPTION only
};

struct PluginMetadata {
  PluginInfo info;
  ExtendedInfo extended;
  PluginCaps caps;
  std::vector<ParameterInfo> parameters;
};

// Each reader returns false and says which call failed in `error`. Calls whose
// failure only means "older plugin" (usage, visibility, group) fall back to the
// standard's defaults instead.
bool readPluginInfo(const PluginModule& module, PluginInfo& info, std::string& error);
bool readExtendedInfo(const PluginModule& module, ExtendedInfo& extended, std::string& error);
PluginCaps readCaps(const PluginModule& module);
bool readParameters(const PluginModule& module, std::vector<ParameterInfo>& parameters, std::string& error);
bool readMetadata(const PluginModule& module, PluginMetadata& metadata, std::string& error);

bool isTextType(std::uint32_t parameterType);
// "standard", "option", "red", ...; "type N" for numbers the standard does not name.
std::string parameterTypeName(std::uint32_t parameterType);
// "effect", "source", "mixer"; "type N" otherwise.
std::string pluginTypeName(std::uint32_t pluginType);

}  // namespace hosting
