// The parameter registry half of FxPlugin: declarations, and the host's set, get
// and display calls. Values are kept in each parameter's own units.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "fx/fx_plugin.h"

namespace fx {

using ffgl::FF_FAIL;
using ffgl::FF_SUCCESS;
using ffgl::FFResult;
using ffgl::FFUInt32;

namespace {

// SetTextParameter cuts host texts to at most this many bytes.
constexpr std::size_t kLongestText = 4096;

// A value below min returns min, otherwise the smaller of value and max; non-finite input never
// arrives because SetFloatParameter rejects it.
float clampTo(float value, float min, float max) { return value < min ? min : std::min(value, max); }

constexpr const char* kGreenSuffix = "_green";
constexpr const char* kBlueSuffix = "_blue";

// The part of a colour's name that its green and blue channels carry: all of it when
// the longer suffix still fits the host's name length, else cut to fit, without a
// trailing space.
std::string channelStem(const std::string& name) {
  // With a name length of 16 and the six-character green suffix, the stem has room for 10
  // characters. "Edge glow colour" cuts to "Edge glow ", loses the trailing space and gives "Edge
  // glow_green" and "Edge glow_blue"; a name of 10 characters or fewer is kept whole.
  const std::size_t room = kHostParamNameLength - std::strlen(kGreenSuffix);
  if (name.size() <= room) return name;
  std::string stem = name.substr(0, room);
  while (!stem.empty() && stem.back() == ' ') stem.pop_back();
  return stem;
}

}  // namespace

// Ids are positions in paramSpecs and also the host's parameter indices. So each Add method writes
// the table entry at paramSpecs.size() before calling this, and paramSpecs, paramValues and
// paramTexts grow in step.
int FxPlugin::declare(ParamSpec spec, float value, std::string text, const char* group) {
  const int id = static_cast<int>(paramSpecs.size());
  paramSpecs.push_back(std::move(spec));
  paramValues.push_back(value);
  paramTexts.push_back(std::move(text));
  // Works because the table entry for id already exists; SetParamGroup ignores an index that has
  // not been declared.
  if (group) SetParamGroup(static_cast<FFUInt32>(id), group);
  return id;
}

int FxPlugin::AddFloatParam(const char* name, float defaultValue, float min, float max, const char* group) {
  const auto id = static_cast<FFUInt32>(paramSpecs.size());
  // Writes the table entry at the index that declare will hand out next.
  SetParamInfo(id, name, ffgl::FF_TYPE_STANDARD, defaultValue);
  // The table clamps a slider's default into [0, 1]; hosts read real units now.
  FindParamInfo(id)->defaultValue = defaultValue;
  // The range lets hosts map their control to real units, for example min 20 and max 200 with a
  // default of 80.
  SetParamRange(id, min, max);
  return declare(ParamSpec{ParamKind::Standard, name, min, max, {}}, defaultValue, {}, group);
}

int FxPlugin::AddOptionParam(const char* name, std::initializer_list<const char*> options, int defaultIndex,
                             const char* group) {
  const auto id = static_cast<FFUInt32>(paramSpecs.size());
  const auto count = static_cast<FFUInt32>(options.size());
  // Option values are element indices, so defaultIndex 2 stores 2.0, and each element's value is
  // its own index.
  const auto defaultValue = static_cast<float>(defaultIndex);
  SetOptionParamInfo(id, name, count, defaultValue);
  // Max is the last index; SetFloatParameter clamps to the same bound.
  ParamSpec spec{ParamKind::Option, name, 0.0f, static_cast<float>(count) - 1.0f, {}};
  FFUInt32 element = 0;
  for (const char* option : options) {
    SetParamElementInfo(id, element, option, static_cast<float>(element));
    spec.options.emplace_back(option);
    ++element;
  }
  return declare(std::move(spec), defaultValue, {}, group);
}

int FxPlugin::AddBoolParam(const char* name, bool defaultValue, const char* group) {
  SetParamInfo(static_cast<FFUInt32>(paramSpecs.size()), name, ffgl::FF_TYPE_BOOLEAN, defaultValue);
  return declare(ParamSpec{ParamKind::Boolean, name, 0.0f, 1.0f, {}}, defaultValue ? 1.0f : 0.0f, {}, group);
}

int FxPlugin::AddEventParam(const char* name, const char* group) {
  // Events start released at 0, so the first host value above 0.5 counts as a press.
  SetParamInfo(static_cast<FFUInt32>(paramSpecs.size()), name, ffgl::FF_TYPE_EVENT, false);
  return declare(ParamSpec{ParamKind::Event, name, 0.0f, 1.0f, {}}, 0.0f, {}, group);
}

int FxPlugin::AddTextParam(const char* name, const char* defaultText, const char* group) {
  const char* text = defaultText ? defaultText : "";
  SetParamInfo(static_cast<FFUInt32>(paramSpecs.size()), name, ffgl::FF_TYPE_TEXT, text);
  // The text lives in paramTexts; the float slot stays at 0.
  return declare(ParamSpec{ParamKind::Text, name, 0.0f, 1.0f, {}}, 0.0f, text, group);
}

int FxPlugin::AddColorParam(const char* name, float red, float green, float blue, const char* group) {
  const std::string base = name;
  const std::string stem = channelStem(base);
  const struct {
    std::string name;
    ParamKind kind;
    FFUInt32 type;
    float value;
  } channels[] = {{base, ParamKind::ColorRed, ffgl::FF_TYPE_RED, red},
                  {stem + kGreenSuffix, ParamKind::ColorGreen, ffgl::FF_TYPE_GREEN, green},
                  {stem + kBlueSuffix, ParamKind::ColorBlue, ffgl::FF_TYPE_BLUE, blue}};
  // Returns the red id; green and blue follow as first+1 and first+2, declared in that order.
  const int first = static_cast<int>(paramSpecs.size());
  for (const auto& channel : channels) {
    // Each channel's table entry is keyed by the current size, which declare then grows by one.
    SetParamInfo(static_cast<FFUInt32>(paramSpecs.size()), channel.name.c_str(), channel.type, channel.value);
    declare(ParamSpec{channel.kind, channel.name, 0.0f, 1.0f, {}}, channel.value, {}, group);
  }
  return first;
}

// Must run after the last Add call. The event and display vectors are sized to the parameters
// declared so far, and ConsumeEvent, press counting and GetParameterDisplay skip indices beyond
// them.
void FxPlugin::FinishParams() {
  eventCounts.assign(paramSpecs.size(), 0);
  eventSeen.assign(paramSpecs.size(), 0);
  displayTexts.assign(paramSpecs.size(), std::string());
}

bool FxPlugin::ConsumeEvent(int id) {
  if (id < 0 || static_cast<std::size_t>(id) >= eventCounts.size()) return false;
  // Counts are compared, not reset, so any number of presses since the last true answer gives one
  // true.
  if (eventCounts[id] == eventSeen[id]) return false;
  eventSeen[id] = eventCounts[id];
  return true;
}

FFResult FxPlugin::SetFloatParameter(FFUInt32 index, float x) {
  if (index >= paramSpecs.size() || !std::isfinite(x)) return FF_FAIL;
  const ParamSpec& spec = paramSpecs[index];
  float& value = paramValues[index];
  switch (spec.kind) {
    case ParamKind::Event:
      // A press is a rise through 0.5 from released; repeated high values count once until the
      // host sends a low one.
      if (value <= 0.5f && x > 0.5f && index < eventCounts.size()) ++eventCounts[index];
      value = x > 0.5f ? 1.0f : 0.0f;
      break;
    case ParamKind::Boolean:
      value = x > 0.5f ? 1.0f : 0.0f;
      break;
    case ParamKind::Option:
      // Clamped to [0, count-1] without rounding; GetParameterDisplay rounds to the nearest
      // option.
      value = clampTo(x, 0.0f, static_cast<float>(spec.options.size()) - 1.0f);
      break;
    case ParamKind::Standard:
      value = clampTo(x, spec.min, spec.max);
      break;
    default:
      // Colour channels land here and are clamped to [0, 1].
      value = clampTo(x, 0.0f, 1.0f);
      break;
  }
  return FF_SUCCESS;
}

float FxPlugin::GetFloatParameter(FFUInt32 index) {
  // An index past the end reads as 0.
  return index < paramValues.size() ? paramValues[index] : 0.0f;
}

FFResult FxPlugin::SetTextParameter(FFUInt32 index, const char* text) {
  if (index >= paramSpecs.size() || paramSpecs[index].kind != ParamKind::Text) return FF_FAIL;
  // strnlen keeps a host text without a terminator from being read past the cut.
  const char* source = text ? text : "";
  const std::size_t length = strnlen(source, kLongestText);
  std::string& stored = paramTexts[index];
  // Assigning only when the length or bytes differ leaves an unchanged text's storage alone.
  if (stored.size() != length || stored.compare(0, length, source, length) != 0) stored.assign(source, length);
  return FF_SUCCESS;
}

const char* FxPlugin::GetTextParameter(FFUInt32 index) {
  // Null for an index past the end; the pointer lasts until that text is next assigned.
  return index < paramTexts.size() ? paramTexts[index].c_str() : nullptr;
}

const char* FxPlugin::GetParameterDisplay(FFUInt32 index) {
  if (index >= paramSpecs.size() || index >= displayTexts.size()) return nullptr;
  const ParamSpec& spec = paramSpecs[index];
  const float value = paramValues[index];
  // The text is kept per parameter, so the returned pointer stays valid until the next display
  // call for the same index.
  std::string& text = displayTexts[index];
  switch (spec.kind) {
    case ParamKind::Option: {
      // Rounds to the nearest option: 1.6 gives option 2; an index past the list gives an empty
      // text.
      const int k = static_cast<int>(value + 0.5f);
      text = k >= 0 && static_cast<std::size_t>(k) < spec.options.size() ? spec.options[k] : std::string();
      break;
    }
    case ParamKind::Boolean:
    case ParamKind::Event:
      text = value > 0.5f ? "On" : "Off";
      break;
    case ParamKind::Text:
      text = paramTexts[index];
      break;
    default: {
      char buffer[64];
      // Sliders and colour channels show two decimals, so 0.126 shows as 0.13.
      std::snprintf(buffer, sizeof buffer, "%.2f", static_cast<double>(value));
      text = buffer;
      break;
    }
  }
  return text.c_str();
}

}  // namespace fx
