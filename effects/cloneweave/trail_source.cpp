#include "effects/cloneweave/trail_source.h"

#include <algorithm>

#include "effects/cloneweave/look.glsl.h"
#include "effects/cloneweave/trail.glsl.h"
#include "fx/gl/include_expansion.h"

namespace cloneweave {

int trailVariantIndex(int look) { return std::clamp(look, 0, kTrailVariants - 1); }

std::string effectTrailSource(int index) {
  const std::string source = fx::expandInclude(trailSource, "//#include look", lookSource);
  return fx::expandInclude(source, kVariantMarker,
                           "#define MAP_GIVEN 1\n#define LOOK " + std::to_string(trailVariantIndex(index)));
}

}  // namespace cloneweave
