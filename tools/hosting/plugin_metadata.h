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

// How a parameter name came back from code 5: older SDKs keep it in a char[16]
// with no NUL when all 16 are used, newer ones hand back a longer C string.
enum class NameEnd { Terminated, Unterminated };

struct ParameterInfo {
  std::uint32_t index = 0;
  std::string name;
  NameEnd nameEnd = NameEnd::Terminated;
  std::uint32_t type = 0;
  std::uint32_t usage = ffgl::FF_USAGE_STANDARD;
  bool visible = true;
  std::string group;
  float defaultValue = 0.0f;  // in the units of the range; unused for text kinds
  std::string defaultText;    // FF_TYPE_TEXT and FF_TYPE_FILE only
  float min = 0.0f;
  float max = 1.0f;
  // False when code 41 failed, as it does in plugins from SDKs that predate it:
  // the range is then 0 to 1, as those hosts and plugins took it.
  bool rangeAnswered = true;
  // Set when code 41, instead of filling the host's record and answering
  // FF_SUCCESS, answered a pointer into the stack of its own call (a local
  // variable, gone when it returned): the answer itself.
  const void* rangeOnStack = nullptr;
  std::vector<ParameterElement> elements;  // FF_TYPE_OPTION only
};

struct PluginMetadata {
  PluginInfo info;
  ExtendedInfo extended;
  PluginCaps caps;
  std::vector<ParameterInfo> parameters;
};

// The inputs a host hands the plugin each frame: none for a source, two for a
// mixer, one for an effect, moved into the range its capability answers give.
std::uint32_t inputCountFor(const PluginMetadata& metadata);

// Reads a parameter name as a host must when it cannot tell the two SDK habits
// apart: up to the NUL, but when none comes within 16 characters, only as far as
// the characters stay printable, so that the bytes after an unterminated
// char[16] never become part of the name.
std::string readParameterName(const char* text, NameEnd& end);

// One line per parameter whose range code 41 did not give, said the same way by
// every verb: 'parameter 2 "Speed": no range from code 41, taken as 0 to 1'.
// Not for a range answered as a pointer into the plugin's stack: that is a fault.
std::vector<std::string> unansweredRangeNotes(const PluginMetadata& metadata);

// Each reader returns false and says which call failed in `error`. Calls whose
// failure only means "older plugin" (usage, range, visibility, group) fall back to
// the standard's defaults instead.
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
