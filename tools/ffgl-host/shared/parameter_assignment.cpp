/*
 * Turns one NAME=VALUE word into a parameter index and a float value. It finds the parameter with
 * exactly that name, then matches VALUE against the parameter's option names first and otherwise
 * parses it as a number.
 */
#include "tools/ffgl-host/shared/parameter_assignment.h"

#include <cstdlib>

namespace ffgl_host {

bool parseParameterAssignment(const std::string& text, const std::vector<hosting::ParameterInfo>& parameters,
                              ParameterAssignment& assignment, std::string& error) {
  // Only the first '=' splits the word, so "mode=a=b" gives the name "mode" and the value "a=b".
  const std::size_t equals = text.find('=');
  if (equals == std::string::npos) {
    error = "\"" + text + "\" is not NAME=VALUE";
    return false;
  }
  const std::string name = text.substr(0, equals);
  const std::string value = text.substr(equals + 1);
  for (const hosting::ParameterInfo& parameter : parameters) {
    if (parameter.name != name) continue;
    if (hosting::isTextType(parameter.type)) {
      error = "\"" + name + "\" takes text, which this host does not set";
      return false;
    }
    assignment.index = parameter.index;
    // Option names are tried before numeric parsing, so an option whose name looks like a number
    // still takes that option's value.
    for (const hosting::ParameterElement& element : parameter.elements) {
      if (element.name == value) {
        assignment.value = element.value;
        return true;
      }
    }
    char* end = nullptr;
    assignment.value = std::strtof(value.c_str(), &end);
    // The whole value must parse, so "0.5x" fails on the trailing x. An empty value is rejected
    // explicitly, because strtof would read nothing and still leave end at the terminator.
    if (value.empty() || *end != '\0') {
      error = "\"" + value + "\" is neither a number nor an option of \"" + name + "\"";
      return false;
    }
    return true;
  }
  error = "the plugin has no parameter \"" + name + "\"";
  return false;
}

}  // namespace ffgl_host
