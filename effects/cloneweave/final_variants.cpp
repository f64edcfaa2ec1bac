#include "effects/cloneweave/final_variants.h"

#include <algorithm>

#include "effects/cloneweave/final.glsl.h"
#include "effects/cloneweave/look.glsl.h"
#include "fx/gl/include_expansion.h"

namespace cloneweave {

int finalVariantIndex(int front) { return std::clamp(front, 0, kFinalVariants - 1); }

std::string finalVariantSource(int index) {
  std::string source = fx::expandInclude(finalSource, "//#include look", lookSource);
  const std::string declaration = "uniform int uFront;";
  const std::size_t at = source.find(declaration);
  if (at != std::string::npos) {
    source.replace(at, declaration.size(), "const int uFront = " + std::to_string(finalVariantIndex(index)) + ";");
  }
  return source;
}

}  // namespace cloneweave
