/*
 * Turns a case's settings and frame layout into the mode uniforms, and the trail and final program
 * choices, that the effect would use, so the bench's replicas draw the same ones.
 */
#include "tools/ffgl-host/bench/pass_modes.h"

#include "effects/cloneweave/final_variants.h"
#include "effects/cloneweave/trail_source.h"

namespace ffgl_host {

namespace {

// Rounds to the nearest index by adding 0.5 and truncating, so 1.6 gives 2; this holds for
// non-negative values.
int optionIndex(float value) { return static_cast<int>(value + 0.5f); }

}  // namespace

PassModes passModes(const EffectSettings& settings, const FrameLayout& layout) {
  PassModes modes;
  modes.matte = optionIndex(settings.subjectKey);
  modes.background = optionIndex(settings.background);
  modes.front = optionIndex(settings.frontCopy);
  modes.look = layout.values.look;
  modes.order = layout.values.order;
  modes.trailProgram = cloneweave::trailProgramFor(layout.values, layout.drawnCopies);
  modes.finalProgram =
      cloneweave::finalProgramFor(modes.front, modes.matte, modes.background, layout.values, settings.mix);
  return modes;
}

}  // namespace ffgl_host
