/*
 * Resolves --set texts into parameter assignments and applies them to a plugin instance.
 * resolveAssignments hands parsing to parseParameterAssignment. Only when that fails does it build
 * a fuller error naming the valid parameters or options. applyAssignments then sets each value and
 * reads it back to report clamping. Resolution uses the parameter table alone, so it can run
 * before any instance exists.
 */
#include "tools/ffgl-host/shared/render_parameters.h"

#include <cmath>
#include <cstdio>

namespace ffgl_host {

namespace {

std::string quotedList(const std::vector<std::string>& items) {
  std::string list;
  // {"Mix", "Size"} gives "Mix", "Size" with each name quoted; an empty list gives an empty
  // string.
  for (const std::string& item : items) list += (list.empty() ? "\"" : ", \"") + item + "\"";
  return list;
}

std::string number(float value) {
  char text[32];
  // %g keeps notes short: 0.5 prints as "0.5", 0.0000001 as "1e-07".
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

}  // namespace

// Returns the first exact name match; the pointer lasts only as long as the vector is unchanged.
const hosting::ParameterInfo* findParameter(const std::vector<hosting::ParameterInfo>& parameters, const std::string& name) {
  for (const hosting::ParameterInfo& parameter : parameters) {
    if (parameter.name == name) return &parameter;
  }
  return nullptr;
}

bool resolveAssignments(const std::vector<std::string>& texts, const std::vector<hosting::ParameterInfo>& parameters,
                        std::vector<ParameterAssignment>& assignments, std::string& error) {
  for (const std::string& text : texts) {
    ParameterAssignment assignment;
    if (parseParameterAssignment(text, parameters, assignment, error)) {
      // Assignments keep the order of the texts; those resolved before a failure stay in the
      // vector.
      assignments.push_back(assignment);
      continue;
    }
    const std::size_t equals = text.find('=');
    // Without '=' the parser's own error message stands.
    if (equals == std::string::npos) return false;
    const std::string name = text.substr(0, equals);
    const hosting::ParameterInfo* parameter = findParameter(parameters, name);
    if (!parameter) {
      std::vector<std::string> names;
      for (const hosting::ParameterInfo& known : parameters) names.push_back(known.name);
      error = "the plugin has no parameter \"" + name + "\"; its parameters are " + quotedList(names);
    } else if (!parameter->elements.empty()) {
      std::vector<std::string> options;
      for (const hosting::ParameterElement& element : parameter->elements) options.push_back(element.name);
      error = "\"" + text.substr(equals + 1) + "\" is not an option of \"" + name + "\"; its options are " +
              quotedList(options);
    }
    return false;
  }
  return true;
}

bool applyAssignments(const hosting::PluginInstance& instance, const std::vector<hosting::ParameterInfo>& parameters,
                      const std::vector<ParameterAssignment>& assignments, std::vector<std::string>& notes,
                      std::string& error) {
  for (const ParameterAssignment& assignment : assignments) {
    // at() throws std::out_of_range if an assignment's index lies beyond the table.
    const std::string& name = parameters.at(assignment.index).name;
    if (instance.setFloat(assignment.index, assignment.value) != ffgl::FF_SUCCESS) {
      error = "the plugin refused " + name + "=" + number(assignment.value);
      return false;
    }
    const std::optional<float> stored = instance.getFloat(assignment.index);
    // The tolerance is relative above 1: a value of 500 allows 5e-4. A value that cannot be read
    // back gives no note.
    if (stored && std::fabs(*stored - assignment.value) > 1e-6f * std::fmax(1.0f, std::fabs(assignment.value))) {
      // An option list's range is that of its option values, whatever FF_GET_RANGE says.
      const hosting::ParameterInfo& parameter = parameters.at(assignment.index);
      // The first and last option values are taken as the ends of the range.
      const float lowest = parameter.elements.empty() ? parameter.min : parameter.elements.front().value;
      const float highest = parameter.elements.empty() ? parameter.max : parameter.elements.back().value;
      notes.push_back(name + "=" + number(assignment.value) + " is outside " + number(lowest) + " .. " +
                      number(highest) + "; clamped to " + number(*stored));
    }
  }
  return true;
}

}  // namespace ffgl_host
