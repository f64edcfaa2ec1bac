/*
 * Rewrites shader text so that each named int uniform becomes a compile-time constant, by an exact
 * textual match of its declaration, in the order given.
 */
#include "tools/ffgl-host/bench/mode_folding.h"

namespace ffgl_host {

std::string foldModes(const std::string& source, const std::vector<ModeConstant>& modes, std::string& error) {
  std::string folded = source;
  for (const ModeConstant& mode : modes) {
    const std::string declaration = "uniform int " + mode.name + ";";
    const std::size_t at = folded.find(declaration);
    // A second match counts as a failure, as does none. A declaration with other spacing is not
    // matched.
    if (at == std::string::npos || folded.find(declaration, at + 1) != std::string::npos) {
      error = "the shader does not declare \"" + declaration + "\" once";
      return {};
    }
    folded.replace(at, declaration.size(), "const int " + mode.name + " = " + std::to_string(mode.value) + ";");
  }
  return folded;
}

}  // namespace ffgl_host
