// The pieces behind ffgl-host render and sheet that need no GL: option parsing,
// --set against the plugin's own table, the pictures handed to and taken from
// ffmpeg, the built-in performer, the progress line.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "tests/cli/command_run.h"
#include "tools/ffgl-host/render/render_options.h"
#include "tools/ffgl-host/shared/ffmpeg/arguments.h"
#include "tools/ffgl-host/shared/performer/performer.h"
#include "tools/ffgl-host/shared/progress_meter.h"
#include "tools/ffgl-host/shared/render_clock.h"
#include "tools/ffgl-host/shared/render_parameters.h"
#include "tools/ffgl-host/shared/render_pixels.h"
#include "tools/hosting/host_session.h"

namespace cli_testing {
namespace {

using ffgl_host::OutputKind;

// parseRenderOptions reads the words after the verb. The one word that is not an option or an
// option's value is the module path. Each --set is kept as text in the order given, and frames
// stays 0 when --frames is absent.
TEST(RenderOptions, ReadsEveryOptionAndTheModule) {
  ffgl_host::RenderOptions options;
  std::string error;
  ASSERT_TRUE(ffgl_host::parseRenderOptions(
      {"my.so", "--input", "clip.mov", "--set", "Look=Heat Map", "--set", "Copies=20", "--fps", "25", "--bpm", "128",
       "--freeze-at", "1.5", "--out", "o.gif", "--size", "320x180", "--seconds", "2.5"},
      options, error))
      << error;
  EXPECT_EQ(options.run.modulePath, "my.so");
  EXPECT_EQ(options.inputPath, "clip.mov");
  EXPECT_EQ(options.run.assignments, (std::vector<std::string>{"Look=Heat Map", "Copies=20"}));
  EXPECT_EQ(options.run.framesPerSecond, 25.0);
  EXPECT_EQ(options.run.beatsPerMinute, 128.0f);
  EXPECT_EQ(options.freezeAtSeconds, 1.5);
  EXPECT_EQ(options.outputPath, "o.gif");
  EXPECT_EQ(options.width, 320u);
  EXPECT_EQ(options.height, 180u);
  EXPECT_EQ(options.seconds, 2.5);
  EXPECT_EQ(options.frames, 0u);
}

// Each row breaks one rule: a refused frame rate, a non-number, a tempo out of range, a zero or
// missing dimension, a fractional or zero frame count, a negative time, two modules, or --input
// together with --green-screen.
TEST(RenderOptions, RefusesWhatCannotBeRendered) {
  const std::vector<std::vector<std::string>> refused = {
      {"--out", "o.mp4", "--fps", "9.5"},
      {"--out", "o.mp4", "--fps", "x"},
      {"--out", "o.mp4", "--bpm", "1000"},
      {"--out", "o.mp4", "--size", "0x10"},
      {"--out", "o.mp4", "--size", "10x"},
      {"--out", "o.mp4", "--frames", "2.5"},
      {"--out", "o.mp4", "--frames", "0"},
      {"--out", "o.mp4", "--seconds", "-1"},
      {"--out", "o.mp4", "--freeze-at", "-0.1"},
      {"--out", "o.mp4", "a.so", "b.so"},
      {"--out", "o.mp4", "--input", "c.mp4", "--green-screen"},
  };
  for (const std::vector<std::string>& words : refused) {
    ffgl_host::RenderOptions options;
    std::string error;
    // The last word names the row in a failure message, since it is the offending value in most
    // rows.
    EXPECT_FALSE(ffgl_host::parseRenderOptions(words, options, error)) << words.back();
    // A refusal must always explain itself, so the error text may not be left empty.
    EXPECT_FALSE(error.empty());
  }
}

// outputKindOf ignores the case of the extension. A path with no extension, a trailing slash or an
// existing folder means a PNG folder, and any other extension is refused.
TEST(OutputKind, FollowsTheExtensionOrNamesAFolder) {
  TemporaryFolder folder;
  const struct {
    std::string path;
    bool accepted;
    OutputKind kind;
  } cases[] = {
      {"out/demo.mp4", true, OutputKind::Mp4},  {"DEMO.MP4", true, OutputKind::Mp4},
      {"a.gif", true, OutputKind::Gif},         {"frames", true, OutputKind::PngFolder},
      {"frames/", true, OutputKind::PngFolder}, {folder.path(), true, OutputKind::PngFolder},
      {"a.png", false, OutputKind::Mp4},        {"a.mov", false, OutputKind::Mp4},
  };
  for (const auto& c : cases) {
    // The preset kind is compared only for accepted paths, because a refused path leaves its value
    // unchecked.
    OutputKind kind = OutputKind::Mp4;
    std::string error;
    EXPECT_EQ(ffgl_host::outputKindOf(c.path, kind, error), c.accepted) << c.path;
    if (c.accepted) {
      EXPECT_EQ(kind, c.kind) << c.path;
    }
  }
}

// Each test opens the built plugin module afresh, and table() hands its parameter list to
// resolveAssignments as the source of valid names and options.
class ParameterTexts : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    session = hosting::Host::open(ORVAN_MODULE_PATH, error);
    ASSERT_NE(session, nullptr) << error;
  }
  const std::vector<hosting::ParameterInfo>& table() const { return session->metadata().parameters; }
  std::unique_ptr<hosting::Host> session;
};

// An option text becomes that option's number (Heat Map gives 1, Circle gives 8), and a number
// passes through unchanged, even for an option parameter (Look=4). The suffix _blue picks one
// colour component as its own index, and repeats of a name stay in input order.
TEST_F(ParameterTexts, NameOptionTextsAndNumbersBecomeIndexAndValue) {
  std::vector<ffgl_host::ParameterAssignment> assignments;
  std::string error;
  ASSERT_TRUE(ffgl_host::resolveAssignments({"Look=Heat Map", "Direction=Circle", "Copies=20",
                                             "Subject Key=Input Alpha (keyed)", "Tint Color_blue=0.5", "Look=4"},
                                            table(), assignments, error))
      << error;
  // Pairs of parameter index and value, one per assignment, in the order given.
  const std::vector<std::pair<std::uint32_t, float>> expected = {{0, 1.0f},  {9, 8.0f}, {10, 20.0f},
                                                                 {20, 0.0f}, {3, 0.5f}, {0, 4.0f}};
  ASSERT_EQ(assignments.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(assignments[i].index, expected[i].first) << i;
    EXPECT_EQ(assignments[i].value, expected[i].second) << i;
  }
}

// Names and option texts match with case, so "look" and "heat map" are refused. The message lists
// the valid parameter names or option texts so the user can correct the mistake.
TEST_F(ParameterTexts, MistakesListWhatIsValid) {
  const struct {
    std::string text;
    std::vector<std::string> mentions;
  } cases[] = {
      {"look=Heat Map", {"no parameter \"look\"", "\"Look\"", "\"Tint Color\"", "\"Freeze\"", "\"Quality\""}},
      {"Direction=Sideways", {"\"Sideways\" is not an option of \"Direction\"", "\"Right\"", "\"Both Sides\""}},
      {"Look=heat map", {"\"Original\"", "\"Heat Map\""}},
      {"Copies=many", {"\"many\"", "\"Copies\""}},
  };
  for (const auto& c : cases) {
    std::vector<ffgl_host::ParameterAssignment> assignments;
    std::string error;
    EXPECT_FALSE(ffgl_host::resolveAssignments({c.text}, table(), assignments, error)) << c.text;
    for (const std::string& mention : c.mentions) EXPECT_NE(error.find(mention), std::string::npos) << error;
  }
}

// pictureFromDecodedRgba multiplies each colour by alpha / 255 and reverses the rows so that row 0
// is the bottom one. For the bottom row, 10, 20, 30 at alpha 51 become 2, 4, 6, and a pixel with
// alpha 0 becomes all zero whatever its colour.
TEST(DecodedFrames, ArePremultipliedAndTurnedBottomRowFirst) {
  // Two rows of two pixels, top row first as ffmpeg writes them.
  const std::uint8_t decoded[] = {200, 100, 50,  255, 200, 100, 50, 128,  // top
                                  255, 255, 255, 0,   10,  20,  30, 51};  // bottom
  const hosting::Image picture = ffgl_host::pictureFromDecodedRgba(decoded, 2, 2);
  EXPECT_EQ(picture.at(0, 1), (hosting::Rgba8{200, 100, 50, 255}));
  // The top-right pixel has alpha 128, so 200 becomes 100 after rounding down, and 100 and 50
  // become 50 and 25.
  EXPECT_EQ(picture.at(1, 1), (hosting::Rgba8{100, 50, 25, 128}));  // 200 x 128 / 255 = 100.4
  EXPECT_EQ(picture.at(0, 0), (hosting::Rgba8{0, 0, 0, 0}));
  EXPECT_EQ(picture.at(1, 0), (hosting::Rgba8{2, 4, 6, 51}));
}

// videoFrameOverBlack drops alpha and keeps the premultiplied colour as is, which is the colour
// composited over black. It writes three bytes per pixel with the top row first.
TEST(VideoFrames, ArePremultipliedColourOverBlackTopRowFirst) {
  hosting::Image output = hosting::Image::filled(2, 2, {0, 0, 0, 0});
  output.set(0, 0, {10, 20, 30, 255});  // bottom left
  output.set(1, 1, {60, 40, 20, 100});  // top right, half transparent
  const ffgl_host::VideoFrame frame = ffgl_host::videoFrameOverBlack(output);
  // The top row comes first, and its right pixel keeps 60, 40, 20 despite alpha 100. The
  // bottom-left pixel follows at bytes 6 to 8.
  EXPECT_EQ(frame.rgb, (std::vector<std::uint8_t>{0, 0, 0, 60, 40, 20, 10, 20, 30, 0, 0, 0}));
}

TEST(Performer, IsAPremultipliedFigureOnATransparentBackgroundWithSoftEdges) {
  const hosting::Image picture = ffgl_host::performerFrame(320, 180, 1.0, ffgl_host::PerformerBackdrop::Transparent);
  int opaque = 0, edge = 0, clear = 0, notPremultiplied = 0;
  for (std::uint32_t y = 0; y < 180; ++y) {
    for (std::uint32_t x = 0; x < 320; ++x) {
      const hosting::Rgba8 p = picture.at(x, y);
      // Premultiplied colour can never exceed alpha, so any channel above it counts as a fault.
      if (p[0] > p[3] || p[1] > p[3] || p[2] > p[3]) ++notPremultiplied;
      (p[3] == 255 ? opaque : p[3] == 0 ? clear : edge)++;
    }
  }
  EXPECT_EQ(notPremultiplied, 0);
  // A figure of a good size: more than 4 % of the frame, well under half of it.
  EXPECT_GT(opaque, 320 * 180 / 25);
  EXPECT_GT(clear, 320 * 180 / 2);
  EXPECT_GT(edge, 200);
  // All four corners must be fully transparent, so the figure never touches the frame's corners.
  for (std::uint32_t x : {0u, 319u}) {
    EXPECT_EQ(picture.at(x, 0)[3], 0);
    EXPECT_EQ(picture.at(x, 179)[3], 0);
  }
}

// Mean x of the figure's pixels, in widths.
double figureCentre(const hosting::Image& picture) {
  // This is an alpha-weighted mean of x, divided by the width to give a fraction of the width. A
  // fully transparent picture makes weight 0 and the result NaN.
  double sum = 0.0, weight = 0.0;
  for (std::uint32_t y = 0; y < picture.height; ++y) {
    for (std::uint32_t x = 0; x < picture.width; ++x) {
      sum += x * picture.at(x, y)[3];
      weight += picture.at(x, y)[3];
    }
  }
  return sum / weight / picture.width;
}

TEST(Performer, CrossesTheFrameAndComesBack) {
  auto centreAt = [](double seconds) {
    return figureCentre(ffgl_host::performerFrame(160, 90, seconds, ffgl_host::PerformerBackdrop::Transparent));
  };
  // The figure starts on the right, is on the left at 3 s, and is back on the right at 6 s.
  EXPECT_GT(centreAt(0.0), 0.7);
  EXPECT_LT(centreAt(3.0), 0.3);
  EXPECT_GT(centreAt(6.0), 0.7);
  // Every step of a 30 fps render moves something: a dance, not a still.
  const hosting::Image a = ffgl_host::performerFrame(160, 90, 1.0, ffgl_host::PerformerBackdrop::Transparent);
  // This frame is one 1/30 s step after a.
  const hosting::Image b = ffgl_host::performerFrame(160, 90, 1.0 + 1.0 / 30.0, ffgl_host::PerformerBackdrop::Transparent);
  EXPECT_NE(a.pixels, b.pixels);
}

// The same moment is drawn on both backdrops, so the transparent version shows which green-screen
// pixels belong to the figure. Soft edge pixels are left unchecked.
TEST(Performer, OnGreenScreenIsOpaqueAndTheBackgroundKeysAsGreen) {
  const hosting::Image keyed = ffgl_host::performerFrame(160, 90, 2.0, ffgl_host::PerformerBackdrop::Transparent);
  const hosting::Image green = ffgl_host::performerFrame(160, 90, 2.0, ffgl_host::PerformerBackdrop::GreenScreen);
  for (std::uint32_t y = 0; y < 90; ++y) {
    for (std::uint32_t x = 0; x < 160; ++x) {
      const hosting::Rgba8 p = green.at(x, y);
      ASSERT_EQ(p[3], 255);
      // The "Green Screen" key removes a pixel whose green exceeds its red and blue
      // by more than threshold + softness (0.25 + 0.08 by default); the figure's
      // colours stay well under the threshold.
      const double excess = (p[1] - std::max(p[0], p[2])) / 255.0;
      if (keyed.at(x, y)[3] == 0) {
        EXPECT_GT(excess, 0.4) << x << "," << y;
      } else if (keyed.at(x, y)[3] == 255) {
        EXPECT_LT(excess, 0.1) << x << "," << y;
      }
    }
  }
}

TEST(ProgressLine, ShowsFramesRateAndTimeLeft) {
  // The bar has 24 cells, and 45 of 90 frames fills 12 of them. The rate is 45 / 2.0 = 22.5 fps,
  // and the 45 frames left take 45 / 22.5 = 2.0 s.
  EXPECT_EQ(ffgl_host::formatProgressLine(45, 90, 2.0),
            "[############............] 45/90 frames  22.5 fps  2.0 s left");
  // With no time elapsed, the rate and time left are left out.
  EXPECT_EQ(ffgl_host::formatProgressLine(0, 90, 0.0), "[........................] 0/90 frames");
  // A total of 0 means the length is unknown, so there is no bar, and the rate is 12 / 4.0 = 3.0
  // fps.
  EXPECT_EQ(ffgl_host::formatProgressLine(12, 0, 4.0), "12 frames  3.0 fps");
}

TEST(RenderClock, TheFixedStepIsTheFrameTimeTheHostSends) {
  for (double rate : {10.0, 24.0, 25.0, 29.97, 30.0, 60.0}) {
    // The plugin parses the text as a double and steps by it as a float.
    EXPECT_EQ(static_cast<float>(std::strtod(ffgl_host::fixedStepText(rate).c_str(), nullptr)),
              static_cast<float>(1.0 / rate))
        << rate;
  }
  // An explicit frame count wins over seconds and the default length.
  EXPECT_EQ(ffgl_host::framesToRender(12, 0.0, 30.0, 6.0), 12u);
  // With no frame count, seconds times rate gives 2.5 × 30 = 75 frames.
  EXPECT_EQ(ffgl_host::framesToRender(0, 2.5, 30.0, 6.0), 75u);
  // With neither given, the default length is used: 6 s at 25 fps gives 150 frames.
  EXPECT_EQ(ffgl_host::framesToRender(0, 0.0, 25.0, 6.0), 150u);
  EXPECT_EQ(ffgl_host::framesToRender(0, 0.0, 30.0, 0.0), 0u);
  // 0.2 s at 30 fps is frame 6.
  EXPECT_EQ(ffgl_host::frameAtSeconds(0.2, 30.0), 6u);
}

}  // namespace
}  // namespace cli_testing
