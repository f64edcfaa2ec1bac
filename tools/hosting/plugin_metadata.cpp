/*
 * Copies what a plugin answers about itself into the plain records of plugin_metadata.h, one
 * plugMain call at a time through PluginModule. readMetadata runs the readers in order
 * (information record, extended info, capabilities, then the parameter table) and stops at the
 * first one that fails, leaving the reason in `error`. Counts and texts are capped before use:
 * counts at kMostCount, C strings at kLongestText, names by readParameterName. Calls that older
 * plugins may fail (usage, range, visibility, group) leave the ParameterInfo defaults in place
 * rather than failing the read.
 */
#include "tools/hosting/plugin_metadata.h"

#include <cstdint>
#include <cstring>

#include "tools/hosting/ffgl_values.h"
#include "tools/hosting/string_query.h"

namespace hosting {

namespace {

// The most parameters, or option elements of one parameter, a host reads; real
// plugins have tens, the largest a few hundred.
constexpr ffgl::FFUInt32 kMostCount = 10000;

// Cuts a fixed char array at its first NUL, or keeps all `size` bytes when none comes: a 16-byte
// name with every byte used gives 16 characters.
std::string fixedText(const char* bytes, std::size_t size) {
  const void* end = std::memchr(bytes, '\0', size);
  return std::string(bytes, end ? static_cast<const char*>(end) - bytes : size);
}

// The longest text a host copies out of an answer.
constexpr std::size_t kLongestText = 4096;

// A C string read as a host reads it, but no further than `longest` bytes when
// no NUL comes: a plugin may answer a text that never ends.
std::string boundedText(const char* text, std::size_t longest = kLongestText) {
  // Stops at `longest` without ever reading text[longest], so a text with no NUL costs at most
  // kLongestText bytes.
  std::size_t length = 0;
  while (length < longest && text[length] != '\0') ++length;
  return std::string(text, length);
}

// Whether `answer` points into the stack below `callerLocal`, where the frame of
// the call that just returned was: a pointer to one of its local variables,
// gone once it returned. Stacks grow down on every platform FFGL runs on.
bool pointsIntoCalleeStack(const void* answer, const void* callerLocal) {
  // The window is 1 MiB below the caller's local; an answer below the local but further away than
  // that is not counted as a stack pointer.
  constexpr std::uintptr_t kReach = 1 << 20;
  const auto pointer = reinterpret_cast<std::uintptr_t>(answer);
  const auto local = reinterpret_cast<std::uintptr_t>(callerLocal);
  return pointer < local && local - pointer < kReach;
}

// Gives, for example, "parameter 3: name (code N) failed", where N is the call's code.
std::string callFailure(ffgl::FFUInt32 code, const char* what, std::uint32_t index) {
  return "parameter " + std::to_string(index) + ": " + what + " (code " + std::to_string(code) + ") failed";
}

// Fills parameter.elements with one name and value per option element; the caller runs it only for
// FF_TYPE_OPTION.
bool readElements(const PluginModule& module, ParameterInfo& parameter, std::string& error) {
  const ffgl::FFMixed count = module.callUInt(ffgl::FF_GET_NUM_PARAMETER_ELEMENTS, parameter.index);
  if (isFail(count)) {
    error = callFailure(ffgl::FF_GET_NUM_PARAMETER_ELEMENTS, "element count", parameter.index);
    return false;
  }
  // A count above kMostCount is refused before the loop, so a wild answer never costs that many
  // calls or elements.
  if (count.UIntValue > kMostCount) {
    error = "parameter " + std::to_string(parameter.index) + ": code 31 answers " + std::to_string(count.UIntValue) +
            " option elements, more than a host lists (this one reads at most " + std::to_string(kMostCount) + ")";
    return false;
  }
  for (ffgl::FFUInt32 element = 0; element < count.UIntValue; ++element) {
    ffgl::GetParameterElementNameStruct query{parameter.index, element};
    // The name and the value are both asked with the same query record, and both are asked even
    // when the name comes back null.
    const char* name = textOf(module.callPointer(ffgl::FF_GET_PARAMETER_ELEMENT_NAME, &query));
    const ffgl::FFMixed value = module.callPointer(ffgl::FF_GET_PARAMETER_ELEMENT_VALUE, &query);
    if (!name || isFail(value)) {
      // When the name is missing the error names the name call; otherwise the value call failed.
      error = callFailure(name ? ffgl::FF_GET_PARAMETER_ELEMENT_VALUE : ffgl::FF_GET_PARAMETER_ELEMENT_NAME,
                          "option element", parameter.index);
      return false;
    }
    // The element value is converted from the answer's bits by floatFromBits, not from its integer
    // value.
    parameter.elements.push_back({boundedText(name), floatFromBits(value.UIntValue)});
  }
  return true;
}

// Reads one parameter into `parameter`; only a missing name, a failed type, or a failed default
// for a non-text type ends the read with an error.
bool readParameter(const PluginModule& module, ffgl::FFUInt32 index, ParameterInfo& parameter,
                   std::string& error) {
  parameter.index = index;
  const char* name = textOf(module.callUInt(ffgl::FF_GET_PARAMETER_NAME, index));
  if (!name) {
    error = callFailure(ffgl::FF_GET_PARAMETER_NAME, "name", index);
    return false;
  }
  parameter.name = readParameterName(name, parameter.nameEnd);

  const ffgl::FFMixed type = module.callUInt(ffgl::FF_GET_PARAMETER_TYPE, index);
  if (isFail(type)) {
    error = callFailure(ffgl::FF_GET_PARAMETER_TYPE, "type", index);
    return false;
  }
  parameter.type = type.UIntValue;

  const ffgl::FFMixed defaultValue = module.callUInt(ffgl::FF_GET_PARAMETER_DEFAULT, index);
  // Text and file parameters answer their default as a C string, so a null or failed answer only
  // means an empty default; other kinds answer a value, and failing that is an error.
  if (isTextType(parameter.type)) {
    const char* text = textOf(defaultValue);
    parameter.defaultText = text ? boundedText(text) : "";
  } else if (isFail(defaultValue)) {
    error = callFailure(ffgl::FF_GET_PARAMETER_DEFAULT, "default", index);
    return false;
  } else {
    parameter.defaultValue = floatFromBits(defaultValue.UIntValue);
  }

  const ffgl::FFMixed usage = module.callUInt(ffgl::FF_GET_PARAMETER_USAGE, index);
  // A failed usage answer keeps the header's default of FF_USAGE_STANDARD.
  if (!isFail(usage)) parameter.usage = usage.UIntValue;

  // The record starts zeroed with only the parameter number set; the plugin is expected to fill
  // range.range and answer FF_SUCCESS.
  ffgl::GetRangeStruct range{};
  range.parameterNumber = index;
  const ffgl::FFMixed rangeAnswer = module.callPointer(ffgl::FF_GET_RANGE, &range);
  // Only an exact FF_SUCCESS takes the range; any other answer leaves min 0 and max 1 from the
  // ParameterInfo defaults.
  if (rangeAnswer.UIntValue == ffgl::FF_SUCCESS) {
    parameter.min = range.range.min;
    parameter.max = range.range.max;
  } else {
    parameter.rangeAnswered = false;
    // The answer is kept only when it lands within 1 MiB below this function's own `range` record,
    // the frame the plugin's call just used.
    if (pointsIntoCalleeStack(rangeAnswer.PointerValue, &range)) parameter.rangeOnStack = rangeAnswer.PointerValue;
  }

  const ffgl::FFMixed visible = module.callUInt(ffgl::FF_GET_PRAMETER_VISIBILITY, index);
  // Any nonzero answer counts as visible; a failed answer keeps the default of visible.
  if (!isFail(visible)) parameter.visible = visible.UIntValue != 0;

  // The group is read through queryString and its result is not checked here, so a failure leaves
  // whatever queryString left in parameter.group.
  queryString(module, ffgl::FF_GET_PARAM_GROUP, index, nullptr, parameter.group);

  if (parameter.type == ffgl::FF_TYPE_OPTION) return readElements(module, parameter, error);
  return true;
}

}  // namespace

// The information record is read in place from the pointer the plugin answers; its fields are
// copied out before anything else is called.
bool readPluginInfo(const PluginModule& module, PluginInfo& info, std::string& error) {
  const ffgl::FFMixed answer = module.callUInt(ffgl::FF_GET_INFO, 0);
  if (isNullOrFail(answer)) {
    error = "the plugin gives no information record (code 0)";
    return false;
  }
  const auto* record = static_cast<const ffgl::PluginInfoStruct*>(answer.PointerValue);
  info.apiMajor = record->APIMajorVersion;
  info.apiMinor = record->APIMinorVersion;
  // All bytes of PluginUniqueID are kept, including any NULs, so `id` always has the array's full
  // length.
  info.id.assign(record->PluginUniqueID, sizeof record->PluginUniqueID);
  info.name = fixedText(record->PluginName, sizeof record->PluginName);
  info.type = record->PluginType;
  return true;
}

bool readExtendedInfo(const PluginModule& module, ExtendedInfo& extended, std::string& error) {
  const ffgl::FFMixed answer = module.callUInt(ffgl::FF_GET_EXTENDED_INFO, 0);
  if (isNullOrFail(answer)) {
    error = "the plugin gives no extended info (code 13)";
    return false;
  }
  const auto* record = static_cast<const ffgl::PluginExtendedInfoStruct*>(answer.PointerValue);
  extended.versionMajor = record->PluginMajorVersion;
  extended.versionMinor = record->PluginMinorVersion;
  extended.description = record->Description ? boundedText(record->Description) : "";
  extended.about = record->About ? boundedText(record->About) : "";
  return true;
}

// Each capability answer is stored as the raw integer, failures included; inputCountFor is where
// contradictory answers get ignored.
PluginCaps readCaps(const PluginModule& module) {
  const auto ask = [&](ffgl::FFUInt32 capability) {
    return module.callUInt(ffgl::FF_GET_PLUGIN_CAPS, capability).UIntValue;
  };
  PluginCaps caps;
  caps.setTime = ask(ffgl::FF_CAP_SET_TIME);
  caps.minimumInputs = ask(ffgl::FF_CAP_MINIMUM_INPUT_FRAMES);
  caps.maximumInputs = ask(ffgl::FF_CAP_MAXIMUM_INPUT_FRAMES);
  caps.topLeftOrientation = ask(ffgl::FF_CAP_TOP_LEFT_TEXTURE_ORIENTATION);
  return caps;
}

bool readParameters(const PluginModule& module, std::vector<ParameterInfo>& parameters, std::string& error) {
  const ffgl::FFMixed count = module.callUInt(ffgl::FF_GET_NUM_PARAMETERS, 0);
  if (isFail(count)) {
    error = "the plugin gives no parameter count (code 4)";
    return false;
  }
  // A count is an answer like any other: the host must not trust it with an
  // allocation or a loop of billions of calls.
  if (count.UIntValue > kMostCount) {
    error = "code 4 answers " + std::to_string(count.UIntValue) +
            " parameters, more than a host lists (this one reads at most " + std::to_string(kMostCount) + ")";
    return false;
  }
  // Entries are default-filled first and then read in index order, so after a failure the vector
  // holds the parameters read so far and defaults for the rest.
  parameters.assign(count.UIntValue, ParameterInfo{});
  for (ffgl::FFUInt32 index = 0; index < count.UIntValue; ++index) {
    if (!readParameter(module, index, parameters[index], error)) return false;
  }
  return true;
}

// Stops at the first reader that fails; readCaps cannot fail, so only the information record, the
// extended info and the parameter table can end it.
bool readMetadata(const PluginModule& module, PluginMetadata& metadata, std::string& error) {
  if (!readPluginInfo(module, metadata.info, error) || !readExtendedInfo(module, metadata.extended, error)) {
    return false;
  }
  metadata.caps = readCaps(module);
  return readParameters(module, metadata.parameters, error);
}

std::uint32_t inputCountFor(const PluginMetadata& metadata) {
  constexpr std::uint32_t kMostInputs = 8;
  // The base count follows the plugin type: 0 for a source, 2 for a mixer, 1 for anything else.
  std::uint32_t count = metadata.info.type == ffgl::FF_SOURCE ? 0 : metadata.info.type == ffgl::FF_MIXER ? 2 : 1;
  const PluginCaps& caps = metadata.caps;
  // Answers that contradict each other, or FF_FAIL read as a count, say nothing.
  if (caps.minimumInputs <= caps.maximumInputs && caps.maximumInputs <= kMostInputs) {
    if (count < caps.minimumInputs) count = caps.minimumInputs;
    if (count > caps.maximumInputs) count = caps.maximumInputs;
  }
  return count;
}

// A NUL within 256 bytes ends the name and it is Terminated, whatever its length. A non-printable
// byte within the first 16 is kept. At byte 16 or later, a non-printable byte ends the read as
// Unterminated, cut to 16 characters. With no NUL and no such byte in 256 bytes, the result is
// also Unterminated and cut to 16. So "Speed" gives "Speed", while 16 letters followed by a
// control byte give those 16 letters.
std::string readParameterName(const char* text, NameEnd& end) {
  constexpr std::size_t kHostNameLength = 16;
  constexpr std::size_t kLongestName = 256;
  std::string name;
  end = NameEnd::Terminated;
  for (std::size_t i = 0; i < kLongestName; ++i) {
    const char c = text[i];
    if (c == '\0') return name;
    if (i >= kHostNameLength && (c < 0x20 || c > 0x7e)) break;
    name += c;
  }
  end = NameEnd::Unterminated;
  name.resize(kHostNameLength);
  return name;
}

std::vector<std::string> unansweredRangeNotes(const PluginMetadata& metadata) {
  std::vector<std::string> notes;
  for (const ParameterInfo& parameter : metadata.parameters) {
    // Text parameters have no range, and a range answered on the stack is reported elsewhere as a
    // fault, so neither gets a note.
    if (parameter.rangeAnswered || parameter.rangeOnStack || isTextType(parameter.type)) continue;
    notes.push_back("parameter " + std::to_string(parameter.index) + " \"" + parameter.name +
                    "\": no range from code 41, taken as 0 to 1");
  }
  return notes;
}

bool isTextType(std::uint32_t parameterType) {
  return parameterType == ffgl::FF_TYPE_TEXT || parameterType == ffgl::FF_TYPE_FILE;
}

std::string parameterTypeName(std::uint32_t parameterType) {
  switch (parameterType) {
    case ffgl::FF_TYPE_BOOLEAN: return "boolean";
    case ffgl::FF_TYPE_EVENT: return "event";
    case ffgl::FF_TYPE_RED: return "red";
    case ffgl::FF_TYPE_GREEN: return "green";
    case ffgl::FF_TYPE_BLUE: return "blue";
    case ffgl::FF_TYPE_XPOS: return "x position";
    case ffgl::FF_TYPE_YPOS: return "y position";
    case ffgl::FF_TYPE_STANDARD: return "standard";
    case ffgl::FF_TYPE_OPTION: return "option";
    case ffgl::FF_TYPE_BUFFER: return "buffer";
    case ffgl::FF_TYPE_INTEGER: return "integer";
    case ffgl::FF_TYPE_FILE: return "file";
    case ffgl::FF_TYPE_TEXT: return "text";
    case ffgl::FF_TYPE_HUE: return "hue";
    case ffgl::FF_TYPE_SATURATION: return "saturation";
    case ffgl::FF_TYPE_BRIGHTNESS: return "brightness";
    case ffgl::FF_TYPE_ALPHA: return "alpha";
    // Numbers without a name above come back as "type N", so an unknown type still prints.
    default: return "type " + std::to_string(parameterType);
  }
}

std::string pluginTypeName(std::uint32_t pluginType) {
  switch (pluginType) {
    case ffgl::FF_EFFECT: return "effect";
    case ffgl::FF_SOURCE: return "source";
    case ffgl::FF_MIXER: return "mixer";
    default: return "type " + std::to_string(pluginType);
  }
}

}  // namespace hosting
