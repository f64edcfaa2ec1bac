// The bench's replicas build the programs the effect draws a case's frames with: a
// replica of another program would time a pass the effect never draws.
#include <gtest/gtest.h>

#include "effects/cloneweave/final_variants.h"
#include "effects/cloneweave/trail_source.h"
#include "tools/ffgl-host/bench/pass_modes.h"

namespace {

struct PassModesCase {
  const char* name;
  float mix, frontCopy, subjectKey, background;
  int look, order;
  float blur, glow;
  int trailProgram, finalProgram;
};

TEST(BenchPassModes, NameTheProgramsTheEffectDrawsTheFramesWith) {
  constexpr int kLooks = cloneweave::kTrailLooks;
  constexpr int kVariants = cloneweave::kFinalVariants;
  const PassModesCase cases[] = {
      // Sharp copies read once; the final pass plain, for a key by alpha over the input.
      {"defaults", 1.0f, 0, 0, 0, 0, 0, 0.0f, 0.0f, kLooks, 3 * kVariants},
      {"blurred", 1.0f, 0, 0, 0, 0, 0, 0.5f, 0.0f, 0, 3 * kVariants},
      {"mixed", 0.5f, 0, 0, 0, 0, 0, 0.0f, 0.0f, kLooks, 2 * kVariants},
      {"oldest in front, hidden front", 1.0f, 2, 0, 0, 0, 1, 0.0f, 0.0f, kLooks, 2 * kVariants + 2},
      {"mono over black", 1.0f, 0, 0, 1, 4, 0, 0.0f, 0.0f, kLooks + 4, kVariants},
      {"green screen", 1.0f, 1, 3, 0, 0, 0, 0.0f, 0.0f, kLooks, 1},
      {"dream smear", 1.0f, 0, 0, 0, 9, 0, 0.5f, 0.5f, 9, 2 * kVariants},
  };
  for (const PassModesCase& c : cases) {
    SCOPED_TRACE(c.name);
    ffgl_host::EffectSettings settings;
    settings.mix = c.mix;
    settings.frontCopy = c.frontCopy;
    settings.subjectKey = c.subjectKey;
    settings.background = c.background;
    ffgl_host::FrameLayout layout;
    layout.values.look = c.look;
    layout.values.order = c.order;
    layout.values.blur = c.blur;
    layout.values.glow = c.glow;
    layout.drawnCopies = 11;
    const ffgl_host::PassModes modes = ffgl_host::passModes(settings, layout);
    EXPECT_EQ(modes.trailProgram, c.trailProgram);
    EXPECT_EQ(modes.finalProgram, c.finalProgram);
    EXPECT_EQ(modes.trailProgram, cloneweave::trailProgramFor(layout.values, layout.drawnCopies));
  }
}

}  // namespace
