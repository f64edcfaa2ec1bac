#include "effects/cloneweave/final_variants.h"

#include <algorithm>

#include "effects/cloneweave/final.glsl.h"
#include "effects/cloneweave/look.glsl.h"
#include "fx/gl/include_expansion.h"

namespace cloneweave {

int finalVariantIndex(int front) { return std::clamp(front, 0, kFinalVariants - 1); }

std::string finalVariantSource(int index) {
  const std::string source = fx::expandInclude(finalSource, "//#include look", lookSource);
  return fx::expandInclude(source, kFrontCopyMarker,
                           "#define FRONT_COPY " + std::to_string(finalVariantIndex(index)));
}

}  // namespace cloneweave
