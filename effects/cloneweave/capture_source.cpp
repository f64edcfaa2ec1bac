/*
 * Maps a Subject Key option to one of two capture programs and builds each program's text,
 * expanding the key marker into the alpha-only define for program 1 alone.
 */
#include "effects/cloneweave/capture_source.h"

#include <algorithm>

#include "effects/cloneweave/capture.glsl.h"
#include "effects/cloneweave/subject_key.h"
#include "fx/gl/include_expansion.h"

namespace cloneweave {

int captureProgramIndex(int matte) { return keysByAlphaAlone(matte) ? 1 : 0; }

std::string captureProgramSource(int index) {
  const bool byAlpha = std::clamp(index, 0, kCapturePrograms - 1) == 1;
  return fx::expandInclude(captureSource, kKeyMarker, byAlpha ? "#define KEY_BY_ALPHA 1" : "");
}

}  // namespace cloneweave
