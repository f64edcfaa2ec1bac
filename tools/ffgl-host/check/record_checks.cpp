#include "tools/ffgl-host/check/record_checks.h"

#include <algorithm>
#include <cstdio>

namespace ffgl_host {

namespace {

std::string number(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
  return text;
}

std::string parameterLabel(const hosting::ParameterInfo& parameter) {
  return "parameter " + std::to_string(parameter.index) + " \"" + parameter.name + "\"";
}

void checkRecord(const hosting::PluginMetadata& metadata, CheckReport& report) {
  const hosting::PluginInfo& info = metadata.info;
  report.add(Outcome::Pass, "\"" + info.name + "\", FFGL " + std::to_string(info.apiMajor) + "." +
                                std::to_string(info.apiMinor) + ", " + hosting::pluginTypeName(info.type) + ", " +
                                std::to_string(metadata.parameters.size()) + " parameters");
  if (info.type != ffgl::FF_EFFECT) {
    report.add(Outcome::Failure, "the module is a " + hosting::pluginTypeName(info.type) + ", not an effect");
  }
  if (std::any_of(info.id.begin(), info.id.end(), [](char c) { return c < 0x20 || c > 0x7e; })) {
    report.add(Outcome::Warning, "the 4-byte ID is not printable text: hosts show and store it as text");
  }
  if (info.name.empty()) report.add(Outcome::Warning, "the plugin name is empty");
  const hosting::PluginCaps& caps = metadata.caps;
  if (caps.minimumInputs > 1 || caps.maximumInputs < 1) {
    report.add(Outcome::Warning, "an effect takes one input, but it asks for " + std::to_string(caps.minimumInputs) +
                                     " to " + std::to_string(caps.maximumInputs));
  }
}

bool rangeCoversElements(const hosting::ParameterInfo& parameter) {
  return std::all_of(parameter.elements.begin(), parameter.elements.end(), [&](const hosting::ParameterElement& e) {
    return e.value >= parameter.min && e.value <= parameter.max;
  });
}

std::string elementValues(const hosting::ParameterInfo& parameter) {
  if (parameter.elements.empty()) return "none";
  auto [low, high] = std::minmax_element(
      parameter.elements.begin(), parameter.elements.end(),
      [](const hosting::ParameterElement& a, const hosting::ParameterElement& b) { return a.value < b.value; });
  return number(low->value) + " to " + number(high->value);
}

void checkParameter(const hosting::ParameterInfo& parameter, CheckReport& report) {
  if (parameter.name.empty()) report.add(Outcome::Warning, parameterLabel(parameter) + " has no name");
  if (parameter.name.size() > kHostNameLength) {
    report.add(Outcome::Warning, parameterLabel(parameter) + " is " + std::to_string(parameter.name.size()) +
                                     " characters long: hosts that copy " + std::to_string(kHostNameLength) +
                                     " show \"" + parameter.name.substr(0, kHostNameLength) + "\"");
  }
  if (parameter.type == ffgl::FF_TYPE_OPTION) {
    if (parameter.elements.empty()) report.add(Outcome::Warning, parameterLabel(parameter) + " is an option with no elements");
    if (!rangeCoversElements(parameter)) {
      report.add(Outcome::Information,
                 parameterLabel(parameter) + " publishes the range " + number(parameter.min) + " to " +
                     number(parameter.max) + " but its elements' values run " + elementValues(parameter) +
                     " (SDKs commonly publish 0 to 1 for options; hosts send the elements' values)");
    }
  } else if (!hosting::isTextType(parameter.type)) {
    if (parameter.min > parameter.max) {
      report.add(Outcome::Warning, parameterLabel(parameter) + " has a range whose minimum " + number(parameter.min) +
                                       " is above its maximum " + number(parameter.max));
    } else if (parameter.defaultValue < parameter.min || parameter.defaultValue > parameter.max) {
      report.add(Outcome::Warning, parameterLabel(parameter) + " has the default " + number(parameter.defaultValue) +
                                       " outside its range " + number(parameter.min) + " to " + number(parameter.max));
    }
  }
}

}  // namespace

void checkRecordAndTable(const hosting::PluginMetadata& metadata, CheckReport& report) {
  checkRecord(metadata, report);
  for (const hosting::ParameterInfo& parameter : metadata.parameters) checkParameter(parameter, report);
}

}  // namespace ffgl_host
