/*
 * Picks and builds the trail shader program for a frame. trailProgramFor asks anyCopyBlurred
 * whether the blur reaches any copy, and trailProgramIndex turns the look and that answer into a
 * program number. effectTrailSource turns that number back into trail.glsl source, with the look
 * text spliced in and the defines inserted at the variant marker. Programs 0 to 9 loop over each
 * copy's taps, and 10 to 17 read every copy once.
 */
#include "effects/cloneweave/trail_source.h"

#include <algorithm>

#include "effects/cloneweave/look.glsl.h"
#include "effects/cloneweave/trail.glsl.h"
#include "fx/gl/include_expansion.h"

namespace cloneweave {

namespace {

constexpr int kGlowOutline = 7;
constexpr int kDreamSmear = 9;

bool readsSharpCopiesOnce(int look) { return look != kGlowOutline && look != kDreamSmear; }

// The single-read programs in look order, "Glow Outline" left out ("Dream Smear",
// the last look, has none either).
int singleReadLook(int slot) { return slot < kGlowOutline ? slot : slot + 1; }
int singleReadSlot(int look) { return look < kGlowOutline ? look : look - 1; }

}  // namespace

bool anyCopyBlurred(float blur, int copies) {
  if (copies <= 0) return false;
  // With 3 copies the oldest age is 0.75, so any blur above about 0.0667 (0.3 / (0.75 x 6)) counts
  // as blurred.
  const double oldestAge = static_cast<double>(copies) / static_cast<double>(copies + 1);
  return static_cast<double>(blur) * oldestAge * 6.0 > 0.3 * (1.0 - 1e-4);
}

int trailProgramIndex(int look, bool blurred) {
  const int clamped = std::clamp(look, 0, kTrailLooks - 1);
  if (blurred || !readsSharpCopiesOnce(clamped)) return clamped;
  // For example, look 8 unblurred takes slot 7 and gives program 17, because "Glow Outline" has no
  // slot; singleReadLook(7) maps it back to look 8.
  return kTrailLooks + singleReadSlot(clamped);
}

int trailProgramFor(const FrameValues& values, int copies) {
  return trailProgramIndex(values.look, anyCopyBlurred(values.blur, copies));
}

std::string effectTrailSource(int index) {
  const int program = std::clamp(index, 0, kTrailPrograms - 1);
  const bool singleRead = program >= kTrailLooks;
  const int look = singleRead ? singleReadLook(program - kTrailLooks) : program;
  std::string defines = "#define MAP_GIVEN 1\n#define LOOK " + std::to_string(look);
  if (singleRead) defines += "\n#define SINGLE_READ 1";
  const std::string source = fx::expandInclude(trailSource, "//#include look", lookSource);
  return fx::expandInclude(source, kVariantMarker, defines);
}

}  // namespace cloneweave
