#include <gtest/gtest.h>

#include <cmath>

#include "effects/cloneweave/portable_trig.h"

namespace cloneweave {
namespace {

// Bits this code must give on every platform: the Windows DLL and the Linux module
// lay their copies out from them. Among them the angles the layout makes: a twelfth
// of a turn, the quarter turn, a half turn in float, and a "Wave" phase at a late time.
TEST(PortableTrig, GivesThePinnedBits) {
  const struct {
    float radians, sine, cosine;
  } pinned[] = {
      {0.0f, 0.0f, 1.0f},
      {0x1.0c1524p-1f, 0x1p-1f, 0x1.bb67aep-1f},
      {0x1.921fb6p+0f, 0x1p+0f, -0x1.777a5cp-25f},
      {0x1.921fb6p+1f, -0x1.777a5cp-24f, -0x1p+0f},
      {0x1.4f1a6ep+1f, 0x1.fffff4p-2f, -0x1.bb67b2p-1f},
      {-0x1.266666p+1f, -0x1.7dcd14p-1f, -0x1.55222p-1f},
      {0x1.9p+6f, -0x1.03425cp-1f, 0x1.b981dcp-1f},
      {0x1.81cd6cp+13f, -0x1.68961p-1f, 0x1.6b7c4p-1f},
      {-0x1.71999ap+5f, -0x1.988d1ep-1f, -0x1.3497e8p-1f},
  };
  for (const auto& p : pinned) {
    SCOPED_TRACE(p.radians);
    EXPECT_EQ(portableSin(p.radians), p.sine);
    EXPECT_EQ(portableCos(p.radians), p.cosine);
  }
}

// The long-double runtime functions rounded to float are the reference: they are
// accurate far beyond float, so both must agree to the last bit almost always and
// never by more than one step of float.
TEST(PortableTrig, AgreesWithTheRuntimeInLongDouble) {
  int steps = 0, differing = 0;
  for (float x = -2000.0f; x < 2000.0f; x += 0.0137f) {
    for (bool cosine : {false, true}) {
      const float ours = cosine ? portableCos(x) : portableSin(x);
      const float reference = static_cast<float>(cosine ? cosl(x) : sinl(x));
      ++steps;
      if (ours == reference) continue;
      ++differing;
      ASSERT_LE(std::fabs(ours - reference), std::fabs(std::nextafter(reference, 2.0f) - reference))
          << (cosine ? "cos " : "sin ") << x;
    }
  }
  EXPECT_LE(differing, steps / 10000) << differing << " of " << steps;
}

TEST(PortableTrig, KeepsSignsAndNaN) {
  EXPECT_TRUE(std::signbit(portableSin(-0.0f)));
  EXPECT_EQ(portableCos(-0.0f), 1.0f);
  EXPECT_EQ(portableSin(-1.0f), -portableSin(1.0f));
  EXPECT_EQ(portableCos(-1.0f), portableCos(1.0f));
  EXPECT_TRUE(std::isnan(portableSin(NAN)));
  EXPECT_TRUE(std::isnan(portableCos(INFINITY)));
}

}  // namespace
}  // namespace cloneweave
