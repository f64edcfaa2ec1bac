// What the clone-trail effect should draw for pictures made of solid squares,
// worked out on the CPU from the layout and compositing formulas, pixel by pixel,
// with the bilinear sampling the GL applies at each resampling step. A square
// covers a pixel by a fraction (its bilinear coverage), and a covered pixel shows
// the square's colour times that fraction; squares are stacked with "over".
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "tests/support/effect_scene.h"
#include "tools/hosting/image.h"

namespace testing_support {

using Colour = std::array<double, 4>;  // premultiplied, components 0..1

Colour colourOf(hosting::Rgba8 bytes);
hosting::Rgba8 bytesOf(const Colour& colour);
// a over b, premultiplied.
Colour over(const Colour& a, const Colour& b);

// Where the layout puts a copy, in texture coordinates of the output: turned by
// `rotation` radians counter-clockwise and scaled by `scale` about the pivot, then
// moved by the offset. The turn happens with x stretched by the output's aspect, so
// that on screen it is a true rotation.
struct CopyPlacement {
  double offsetX = 0.0;
  double offsetY = 0.0;
  double scale = 1.0;
  double rotation = 0.0;
  double pivotX = 0.5;
  double pivotY = 0.5;
};

// What decides where copy j goes.
struct LayoutInputs {
  int direction = 0;
  float spacing = 0.06f;
  float scaleStep = 0.0f;
  float floatAmount = 0.0f;
  int copyCount = 12;
  float aspect = 16.0f / 9.0f;
  float time = 0.0f;  // the effect's running time, this frame's step included
};

CopyPlacement copyPlacement(const LayoutInputs& in, int j);

// Output texture coordinate at which the source point (u, v) of a copy lands.
std::array<double, 2> placedPoint(const CopyPlacement& placement, double aspect, double u, double v);

// One square of a picture as the effect draws it. The square lies in a source
// picture of sourceWidth x sourceHeight. A delayed copy reaches the output through
// the history (historyWidth x historyHeight); the live picture has no history and
// is sampled from the input directly (0 x 0).
struct DrawnSquare {
  SceneSquare square;
  std::uint32_t sourceWidth = 0;
  std::uint32_t sourceHeight = 0;
  std::uint32_t historyWidth = 0;
  std::uint32_t historyHeight = 0;
  CopyPlacement placement;
  double aspect = 1.0;
  Colour colour{};     // where the square covers a pixel whole; with an outline, where the edge is full
  double matte = 1.0;  // the history's alpha where the square covers a texel whole
  // A delayed copy only: the distance of the blur's diagonal taps in history texels
  // (0: unblurred), and whether it shows only the edge of its matte ("Glow Outline").
  double blurTexels = 0.0;
  bool outline = false;
};

struct ExpectedPicture {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<Colour> pixels;  // bottom row first
  // Per drawn square: pixels it covers whole with nothing of another square over it.
  std::vector<int> visible;

  Colour& at(std::uint32_t x, std::uint32_t y) { return pixels[std::size_t{y} * width + x]; }
  const Colour& at(std::uint32_t x, std::uint32_t y) const { return pixels[std::size_t{y} * width + x]; }
};

// What lies under every square at output texture coordinate (u, v).
using BackgroundOf = std::function<Colour(double u, double v)>;

ExpectedPicture expectPicture(std::uint32_t width, std::uint32_t height, const BackgroundOf& background,
                              const std::vector<DrawnSquare>& bottomToTop);

// The square's premultiplied colour as sampled at (u, v): its colour times its
// (blurred) coverage there, or times the strength of its matte's edge for an outline.
// A delayed copy whose history alpha there is 0.002 or less adds nothing.
Colour sampledColour(const DrawnSquare& drawn, double u, double v);

// How the subject is told from the background ("Subject Key", "Key Threshold",
// "Key Softness").
struct SubjectKey {
  int mode = 0;
  double threshold = 0.25;
  double softness = 0.08;
};

// The matte of a premultiplied colour, and the colour keyed by it: its straight
// colour (spill removed for the screen keys) premultiplied by the matte.
double matteOf(const Colour& colour, const SubjectKey& key);
Colour keyedColour(const Colour& colour, const SubjectKey& key);

// Every pixel within `tolerance` of the expected colour in each channel; on failure
// says how many differ, the worst one and the first few.
::testing::AssertionResult matchesPicture(const hosting::Image& image, const ExpectedPicture& expected, int tolerance);

// The frames the ring should hold, oldest first: every capture adds one, and a full
// ring drops its oldest. Growth keeps them all.
class ExpectedRing {
 public:
  explicit ExpectedRing(int capacity) : capacity_(capacity) {}
  void capture(int frame);
  void setCapacity(int layers) { capacity_ = layers; }
  void clear() { frames_.clear(); }
  int size() const { return static_cast<int>(frames_.size()); }
  int newest() const { return frames_.back(); }
  // The frame held `age` captures before the newest; the oldest held one when the
  // ring holds fewer.
  int frameAtAge(int age) const;

 private:
  int capacity_;
  std::deque<int> frames_;
};

// A square moving through the frames of a test: where it is and what colour it has in
// frame n of the input.
using SquareOfFrame = std::function<SceneSquare(int frame)>;

// The clone trail of a square scene on a transparent backdrop, with the look
// "Original" (or "Glow Outline" in the tint) and the "Input Background": the layers
// the effect should draw in frame `frame`, bottom first (for "Newest In Front" the
// oldest copy first and the live picture last; for "Oldest In Front" the live picture
// first, then copies 1, 2, ...). The background is the input with its matte taken
// out, which leaves something only where the live square covers a pixel in part or
// where the key leaves part of it out. Over a transparent backdrop every key's matte
// grows with a square's coverage in proportion, so a copy is its keyed colour times
// its coverage.
struct TrailScene {
  std::uint32_t width = 160;  // output
  std::uint32_t height = 90;
  // The history and the trail target; 0 for the output's size. When smaller, the
  // copies are composited at this size and the result magnified to the output.
  std::uint32_t historyWidth = 0;
  std::uint32_t historyHeight = 0;
  std::uint32_t inputWidth = 160;
  std::uint32_t inputHeight = 90;
  LayoutInputs layout;
  int stride = 2;  // captures between neighbouring copies
  float fade = 0.0f;
  float blur = 0.0f;     // "Blur Older"
  bool outline = false;  // "Glow Outline" in place of "Original"
  std::array<double, 3> tint{1.0, 0.35, 0.75};
  SubjectKey key;
  int order = 0;  // 0 newest in front, 1 oldest in front
  SquareOfFrame squareOf;
};

std::vector<DrawnSquare> trailLayers(const TrailScene& scene, const ExpectedRing& ring, int frame);
// With a history smaller than the output, `visible` counts history texels of the
// copies alone.
ExpectedPicture expectTrail(const TrailScene& scene, const ExpectedRing& ring, int frame);

// The colour "Original" gives copy j of `copyCount`: the square's own colour, darker
// with age j / copyCount, with the opacity (1 - 0.9 x fade) to the power j.
Colour originalLookColour(hosting::Rgba8 square, int j, int copyCount, float fade);

}  // namespace testing_support
