/*
 * Checks FrameClock, which turns clock readings into per-frame steps, sums them into elapsed and
 * counts calls in frameCounter, along with parseFixedStep, which reads a fixed step setting from
 * text, and clockSeconds, the process clock.
 */
#include "fx/frame_clock.h"

#include <gtest/gtest.h>

#include <vector>

namespace fx {
namespace {

constexpr double kFirstStep = 1.0 / 60.0;
constexpr double kMeasured = -1.0;  // the setting when ORVAN_FIXED_DT is absent

TEST(FrameClock, Steps) {
  const struct {
    const char* name;
    double fixedStep;
    std::vector<double> readings;
    std::vector<double> steps;
  } cases[] = {
      {"first frame", kMeasured, {5.0}, {kFirstStep}},
      {"half a second apart is bounded", kMeasured, {1.0, 1.5, 2.0}, {kFirstStep, 0.1, 0.1}},
      {"20 ms apart", kMeasured, {1.0, 1.02, 1.04}, {kFirstStep, 0.02, 0.02}},
      {"reading below the previous", kMeasured, {2.0, 1.5, 1.52}, {kFirstStep, kFirstStep, 0.02}},
      {"same reading twice", kMeasured, {1.0, 1.0}, {kFirstStep, 0.0}},
      {"exactly the bound", kMeasured, {1.0, 1.1}, {kFirstStep, 0.1}},
      {"fixed step, first frame included", 0.0625, {1.0, 1.5, 1.5001}, {0.0625, 0.0625, 0.0625}},
      {"fixed step above the bound", 0.5, {1.0, 2.0}, {0.1, 0.1}},
      {"fixed step of 0 measures", 0.0, {1.0, 1.05}, {kFirstStep, 0.05}},
      {"negative fixed step measures", -0.5, {1.0, 1.05}, {kFirstStep, 0.05}},
  };
  // The first frame and any reading below the previous give 1/60, the lower reading still becoming
  // the previous one, and every step is capped at 0.1; a fixed step above zero replaces the
  // measurement on every frame, the first included, under the same cap.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FrameClock clock;
    double elapsed = 0.0;
    for (std::size_t i = 0; i < c.readings.size(); ++i) {
      SCOPED_TRACE(i);
      const double step = clock.step(c.readings[i], c.fixedStep);
      EXPECT_NEAR(step, c.steps[i], 1e-12);
      elapsed += c.steps[i];
      EXPECT_NEAR(clock.elapsed, elapsed, 1e-12);
      EXPECT_EQ(clock.frameCounter, i + 1);
    }
  }
}

TEST(FrameClock, FixedStepSettingFromText) {
  const struct {
    const char* text;
    double setting;
    double secondStep;  // readings 1.0 then 1.05
  } cases[] = {
      {nullptr, -1.0, 0.05}, {"0.0625", 0.0625, 0.0625}, {"0.5", 0.5, 0.1}, {"0", 0.0, 0.05}, {"abc", 0.0, 0.05},
      {"", 0.0, 0.05},       {"-0.5", -0.5, 0.05},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text ? c.text : "absent");
    // Absent text gives -1; empty text or text that does not parse as a number gives 0, and both
    // measure like any setting not above zero.
    const double setting = parseFixedStep(c.text);
    EXPECT_DOUBLE_EQ(setting, c.setting);
    FrameClock clock;
    clock.step(1.0, setting);
    EXPECT_NEAR(clock.step(1.05, setting), c.secondStep, 1e-12);
  }
}

TEST(FrameClock, ProcessClockStartsNearZeroAndNeverFalls) {
  const double first = clockSeconds();
  EXPECT_GE(first, 0.0);
  // The first read must fall within a minute of zero, and no later read across 1000 calls may go
  // backward.
  EXPECT_LT(first, 60.0);
  double previous = first;
  for (int i = 0; i < 1000; ++i) {
    const double now = clockSeconds();
    ASSERT_GE(now, previous);
    previous = now;
  }
}

}  // namespace
}  // namespace fx
