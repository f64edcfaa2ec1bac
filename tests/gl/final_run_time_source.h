// The final pass choosing "Front Copy" at run time from the uniform "uFront": one
// program on which the final pass's tests set every front copy mode, and the
// reference the effect's compiled-in variants are held to.
#pragma once

#include <string>

#include "effects/cloneweave/final.glsl.h"
#include "effects/cloneweave/final_variants.h"
#include "effects/cloneweave/look.glsl.h"
#include "fx/gl/include_expansion.h"

namespace gl_test {

inline std::string finalRunTimeSource() {
  const std::string source = fx::expandInclude(cloneweave::finalSource, "//#include look", cloneweave::lookSource);
  return fx::expandInclude(source, cloneweave::kFrontCopyMarker, "uniform int uFront;\n#define FRONT_COPY uFront");
}

}  // namespace gl_test
