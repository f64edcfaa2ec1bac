#include "effects/cloneweave/trail_source.h"

#include "effects/cloneweave/look.glsl.h"
#include "effects/cloneweave/trail.glsl.h"
#include "fx/gl/include_expansion.h"

namespace cloneweave {

std::string effectTrailSource() {
  const std::string source = fx::expandInclude(trailSource, "//#include look", lookSource);
  return fx::expandInclude(source, kTurnMarker, "#define TURN_GIVEN 1");
}

}  // namespace cloneweave
