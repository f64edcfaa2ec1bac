// What ffgl-host render and sheet write, read back with ffprobe and ffmpeg: the
// number and size of frames, and the delayed copies where the layout puts them.
//
// The expected pixels come from the performer's own frames (the render's input)
// and the effect's rules: with "Direction" "Right" copy j stands Spacing x j of
// the width to the right of the live picture and shows the frame captured
// j x stride captures ago (at 30 frames per second every frame is captured, and the
// default "Delay" 0.067 gives a stride of 2); "Fade" 0 keeps it opaque, and the look
// "Original" darkens it to (1 - 0.28 x age), age = j / copies.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "tests/cli/command_run.h"
#include "tests/cli/video_probe.h"
#include "tools/ffgl-host/shared/ffmpeg/arguments.h"
#include "tools/ffgl-host/shared/performer/performer.h"

namespace cli_testing {
namespace {

constexpr int kWidth = 160;
constexpr int kHeight = 90;
constexpr double kFramesPerSecond = 30.0;
constexpr int kCopies = 3;
constexpr int kStride = 2;
constexpr int kShift = 16;  // Spacing 0.1 of 160 pixels

const std::vector<std::string> kTrailSettings = {"--set", "Direction=Right", "--set", "Spacing=0.1",
                                                 "--set", "Copies=3",        "--set", "Fade=0"};

hosting::Image performerAt(int frame) {
  return ffgl_host::performerFrame(kWidth, kHeight, frame / kFramesPerSecond,
                                   ffgl_host::PerformerBackdrop::Transparent);
}

bool covers(const hosting::Image& picture, int x, int yFromTop) {
  return x >= 0 && x < kWidth && picture.at(static_cast<std::uint32_t>(x), kHeight - 1 - yFromTop)[3] > 0;
}

bool opaque(const hosting::Image& picture, int x, int yFromTop) {
  return x >= 0 && x < kWidth && picture.at(static_cast<std::uint32_t>(x), kHeight - 1 - yFromTop)[3] == 255;
}

// Where only copy j should show (the live picture and the copies in front of it
// leave the pixel alone, and copy j covers it fully), checks its colour; where
// nothing covers the pixel, checks black. Returns the number of pixels copy j
// decided, so a caller can insist that the check saw enough of it.
struct TrailCheck {
  int copyPixels[kCopies] = {};
  int emptyPixels = 0;
  int wrongPixels = 0;
  std::string firstWrong;
};

// `shown[j]` is the performer frame copy j shows; shown[0] is the live frame.
TrailCheck checkTrail(const RgbPicture& output, const std::vector<int>& shown) {
  std::vector<hosting::Image> frames;
  for (int frame : shown) frames.push_back(performerAt(frame));
  TrailCheck check;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      if (covers(frames[0], x, y)) continue;
      std::array<int, 3> expected = {0, 0, 0};
      int decidedBy = -1;
      bool undecided = false;
      for (int j = 1; j < kCopies && decidedBy < 0 && !undecided; ++j) {
        const int sourceX = x - kShift * j;
        if (opaque(frames[j], sourceX, y)) {
          decidedBy = j;
          const hosting::Rgba8 source = frames[j].at(static_cast<std::uint32_t>(sourceX), kHeight - 1 - y);
          const double darkening = 1.0 - 0.28 * j / kCopies;
          for (int c = 0; c < 3; ++c) expected[c] = static_cast<int>(std::lround(source[c] * darkening));
        } else if (covers(frames[j], sourceX, y)) {
          undecided = true;  // an antialiased edge: partly this copy, partly what lies behind
        }
      }
      if (undecided) continue;
      const std::array<int, 3> actual = output.at(x, y);
      bool matches = true;
      for (int c = 0; c < 3; ++c) matches = matches && std::abs(actual[c] - expected[c]) <= 3;
      if (decidedBy > 0) {
        ++check.copyPixels[decidedBy];
      } else {
        ++check.emptyPixels;
      }
      if (!matches && check.wrongPixels++ == 0) {
        check.firstWrong = "at (" + std::to_string(x) + ", " + std::to_string(y) + ") from the top: expected " +
                           std::to_string(expected[0]) + " " + std::to_string(expected[1]) + " " +
                           std::to_string(expected[2]) + ", got " + std::to_string(actual[0]) + " " +
                           std::to_string(actual[1]) + " " + std::to_string(actual[2]);
      }
    }
  }
  return check;
}

std::vector<std::string> renderArguments(const std::string& out, int frames, std::vector<std::string> extra = {}) {
  std::vector<std::string> arguments = {"render", "--out", out, "--size", "160x90", "--frames", std::to_string(frames)};
  arguments.insert(arguments.end(), kTrailSettings.begin(), kTrailSettings.end());
  arguments.insert(arguments.end(), extra.begin(), extra.end());
  return arguments;
}

void expectCopiesWhereTheLayoutPutsThem(const RgbPicture& output, const std::vector<int>& shown) {
  ASSERT_EQ(output.width, kWidth);
  ASSERT_EQ(output.height, kHeight);
  const TrailCheck check = checkTrail(output, shown);
  EXPECT_EQ(check.wrongPixels, 0) << "first " << check.firstWrong;
  EXPECT_GE(check.copyPixels[1], 100);
  EXPECT_GE(check.copyPixels[2], 100);
  EXPECT_GE(check.emptyPixels, 1000);
}

TEST(RenderPerformer, WritesOnePngPerFrameWithTheCopiesAtTheirOffsets) {
  TemporaryFolder folder;
  const std::string out = folder.file("frames");
  const CommandResult result = runCommand(ORVAN_FFGL_HOST, renderArguments(out, 12));
  ASSERT_EQ(result.exitCode, 0) << result.err;

  for (std::uint32_t frame = 1; frame <= 12; ++frame) {
    const VideoFacts facts = probeVideo(out + "/" + ffgl_host::pngFrameName(frame));
    EXPECT_EQ(facts.width, kWidth) << frame;
    EXPECT_EQ(facts.height, kHeight) << frame;
  }
  EXPECT_EQ(probeVideo(out + "/" + ffgl_host::pngFrameName(13)).width, 0) << "a 13th frame";

  const int last = 11;
  expectCopiesWhereTheLayoutPutsThem(decodePicture(out + "/" + ffgl_host::pngFrameName(last + 1)),
                                     {last, last - kStride, last - 2 * kStride});
}

TEST(RenderPerformer, FreezeHoldsTheCopiesWhileTheLivePictureMoves) {
  // "Freeze" pressed at 0.2 s (frame 6): that frame is no longer captured, so the
  // newest held frame is frame 5 from then on.
  TemporaryFolder folder;
  const std::string out = folder.file("frames");
  const CommandResult result = runCommand(ORVAN_FFGL_HOST, renderArguments(out, 20, {"--freeze-at", "0.2"}));
  ASSERT_EQ(result.exitCode, 0) << result.err;
  for (int frame : {10, 19}) {
    SCOPED_TRACE("frame " + std::to_string(frame));
    expectCopiesWhereTheLayoutPutsThem(decodePicture(out + "/" + ffgl_host::pngFrameName(frame + 1)),
                                       {frame, 5 - kStride, 5 - 2 * kStride});
  }
}

TEST(RenderClip, GoesThroughFfmpegAndComesBackWithItsFramesAndSize) {
  TemporaryFolder folder;
  const std::string clip = folder.file("testsrc.mp4"), out = folder.file("rendered.mp4");
  const CommandResult made = runCommand(
      "ffmpeg", {"-v", "error", "-f", "lavfi", "-i", "testsrc=size=160x90:rate=30", "-frames:v", "10", "-y", clip});
  ASSERT_EQ(made.exitCode, 0) << made.err;

  const CommandResult result = runCommand(ORVAN_FFGL_HOST, {"render", "--input", clip, "--size", "160x90", "--set",
                                                            "Subject Key=Whole Picture", "--out", out});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_NE(result.err.find("rendered 10 frames (160x90)"), std::string::npos) << result.err;
  const VideoFacts facts = probeVideo(out);
  EXPECT_EQ(facts.frames, 10);
  EXPECT_EQ(facts.width, 160);
  EXPECT_EQ(facts.height, 90);
  EXPECT_EQ(facts.codec, "h264");
  EXPECT_EQ(facts.pixelFormat, "yuv420p");
}

// Without --size the clip keeps its size (each side made even); with another
// proportion the picture is fitted inside, centred, the rest transparent and so
// black in the file. With "Mix" 0 the effect hands its input through, so each frame
// shows where the clip's picture went; a stretched picture would fill the frame.
TEST(RenderClip, KeepsTheClipsSizeAndProportions) {
  const std::array<int, 3> kClipColour = {200, 60, 30};
  const struct {
    std::string clipSize;
    std::vector<std::string> size;
    int width, height;                           // of the render
    int left, top, pictureWidth, pictureHeight;  // where the clip's picture lies
    std::string summary;
  } cases[] = {
      {"96x72", {}, 96, 72, 0, 0, 96, 72, "clip at 10 fps: size kept, resampled to 30 fps"},
      {"97x73", {}, 96, 72, 0, 0, 96, 72, "from a 97x73 clip at 10 fps: scaled to 96x72, resampled to 30 fps"},
      {"96x72", {"--size", "160x90"}, 160, 90, 20, 0, 120, 90, "fitted into 160x90 as 120x90, the rest transparent"},
      {"96x72", {"--size", "96x96"}, 96, 96, 0, 12, 96, 72, "fitted into 96x96 as 96x72"},
  };
  for (const auto& c : cases) {
    TemporaryFolder folder;
    const std::string clip = folder.file("colour.mkv"), out = folder.file("frames");
    // The colour source makes even sides only: a larger one, cropped.
    const CommandResult made = runCommand(
        "ffmpeg", {"-v", "error", "-f", "lavfi", "-i",
                   "color=c=0xC83C1E:size=98x74:rate=10,format=bgr0,crop=" + std::string(c.clipSize).replace(2, 1, ":"),
                   "-frames:v", "4", "-c:v", "ffv1", "-y", clip});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    std::vector<std::string> arguments = {"render", "--input", clip, "--frames", "2", "--set", "Mix=0", "--out", out};
    arguments.insert(arguments.end(), c.size.begin(), c.size.end());
    const CommandResult result = runCommand(ORVAN_FFGL_HOST, arguments);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.err.find(c.summary), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("from a " + c.clipSize + " clip at 10 fps"), std::string::npos) << result.err;

    const RgbPicture frame = decodePicture(out + "/" + ffgl_host::pngFrameName(1));
    ASSERT_EQ(frame.width, c.width) << c.clipSize;
    ASSERT_EQ(frame.height, c.height) << c.clipSize;
    int wrong = 0;
    for (int y = 0; y < c.height; ++y) {
      for (int x = 0; x < c.width; ++x) {
        // The scaled picture's own edge pixels may blend; two pixels in or out are sure.
        const int insideBy =
            std::min({x - c.left, c.left + c.pictureWidth - 1 - x, y - c.top, c.top + c.pictureHeight - 1 - y});
        if (insideBy == -1 || insideBy == 0 || insideBy == 1) continue;
        const std::array<int, 3> expected = insideBy > 0 ? kClipColour : std::array<int, 3>{0, 0, 0};
        const std::array<int, 3> got = frame.at(x, y);
        for (int i = 0; i < 3; ++i) wrong += std::abs(got[i] - expected[i]) > 3;
      }
    }
    EXPECT_EQ(wrong, 0) << c.clipSize << " into " << c.width << "x" << c.height;
  }
}

TEST(RenderClip, AnUndecodableInputIsReportedAsSuch) {
  TemporaryFolder folder;
  const std::string clip = folder.file("broken.mp4");
  std::ofstream(clip) << "these bytes are no video";
  const CommandResult result = runCommand(ORVAN_FFGL_HOST, {"render", "--input", clip, "--out", folder.file("a.mp4")});
  EXPECT_EQ(result.exitCode, 3);
  EXPECT_NE(result.err.find("ffmpeg could not decode"), std::string::npos) << result.err;
}

TEST(RenderPerformer, WritesAnAnimatedGifAndAnOddSizedMp4) {
  TemporaryFolder folder;
  const std::string gif = folder.file("trail.gif"), mp4 = folder.file("trail.mp4");
  ASSERT_EQ(runCommand(ORVAN_FFGL_HOST, {"render", "--out", gif, "--size", "80x45", "--frames", "6"}).exitCode, 0);
  ASSERT_EQ(runCommand(ORVAN_FFGL_HOST, {"render", "--out", mp4, "--size", "81x45", "--frames", "6"}).exitCode, 0);
  const VideoFacts gifFacts = probeVideo(gif), mp4Facts = probeVideo(mp4);
  EXPECT_EQ(gifFacts.codec, "gif");
  EXPECT_EQ(gifFacts.frames, 6);
  EXPECT_EQ(gifFacts.width, 80);
  // H.264 in yuv420p needs an even size: one black column is added.
  EXPECT_EQ(mp4Facts.frames, 6);
  EXPECT_EQ(mp4Facts.width, 82);
  EXPECT_EQ(mp4Facts.height, 46);
}

TEST(Sheet, LaysTheTenLooksOutInFiveColumnsAndTwoRows) {
  TemporaryFolder folder;
  const std::string sheet = folder.file("looks.png");
  const CommandResult result =
      runCommand(ORVAN_FFGL_HOST, {"sheet", "--out", sheet, "--size", "64x36", "--frame", "2"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  const VideoFacts facts = probeVideo(sheet);
  EXPECT_GE(facts.width, 5 * 64);
  EXPECT_LT(facts.width, 6 * 64);
  EXPECT_GE(facts.height, 2 * 36);
  EXPECT_LT(facts.height, 3 * 36 + 40);
}

// The sheet a VJ is shown for an opaque clip, made by one command: the six keys on the
// performer over studio green. The default key takes the clip's alpha, so on an
// opaque clip the whole picture is the subject and the live picture covers every
// clone: its cell is the input, as "Whole Picture"'s is. "Green Screen" separates
// the performer, and its clones show.
TEST(Sheet, TakesAnyOptionParameterByName) {
  TemporaryFolder folder;
  const std::string sheet = folder.file("keys.png");
  constexpr int kCellWidth = 64, kCellHeight = 36;
  const CommandResult result = runCommand(ORVAN_FFGL_HOST, {"sheet", "--what", "Subject Key", "--green-screen", "--out",
                                                            sheet, "--size", "64x36", "--frame", "2"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_NE(result.err.find("sheet of 6 \"Subject Key\" options"), std::string::npos) << result.err;
  const RgbPicture picture = decodePicture(sheet);
  // Five columns and two rows of cells, each under its label strip, with equal gaps
  // between and around them.
  const int gap = (picture.width - 5 * kCellWidth) / 6;
  const int pitchY = (picture.height - gap) / 2;
  ASSERT_GT(gap, 0);
  ASSERT_EQ(picture.width, 5 * (kCellWidth + gap) + gap);
  ASSERT_EQ(picture.height, 2 * pitchY + gap);
  auto cellDifferences = [&](int a, int b) {
    int differing = 0;
    for (int y = 0; y < kCellHeight; ++y) {
      for (int x = 0; x < kCellWidth; ++x) {
        auto at = [&](int cell) {
          return picture.at(gap + cell % 5 * (kCellWidth + gap) + x, (cell / 5 + 1) * pitchY - kCellHeight + y);
        };
        differing += at(a) != at(b) ? 1 : 0;
      }
    }
    return differing;
  };
  EXPECT_EQ(cellDifferences(0, 5), 0) << "\"Input Alpha (keyed)\" against \"Whole Picture\"";
  EXPECT_GT(cellDifferences(0, 3), kCellWidth * kCellHeight / 20) << "\"Green Screen\" shows no clones";
}

}  // namespace
}  // namespace cli_testing
