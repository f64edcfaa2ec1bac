// The effect's shaders choose the look, the order, the subject key, the background
// and the front copy at run time, from integer uniforms. Folding those uniforms
// into constants gives what one program per set of choices would be: the compiler
// drops every branch the choice does not take. Timed beside the effect's own
// programs, the folded ones show what choosing at run time costs on this GL, and
// what the steps themselves cost.
#pragma once

#include <string>
#include <vector>

namespace ffgl_host {

struct ModeConstant {
  std::string name;  // an int uniform of the source, "uLook"
  int value;
};

// The source with each "uniform int NAME;" line made "const int NAME = VALUE;".
// Empty, with `error` set, when a declaration is not in the source exactly once.
std::string foldModes(const std::string& source, const std::vector<ModeConstant>& modes, std::string& error);

}  // namespace ffgl_host
