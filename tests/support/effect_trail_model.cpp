/*
 * Predicts, pixel by pixel, the picture the trail effect should draw for a scene of moving
 * squares, so that an output can be compared with it within a byte tolerance. copyPlacement places
 * each copy j by offset, rotation and scale around a pivot. sourcePoint inverts that placement to
 * find the source point behind an output coordinate, and coverage models the linear-filtered reads
 * there: direct, or through a history texture, optionally blurred. ExpectedRing records the
 * captured source frames; delayedCopies and trailLayers turn it into layers ordered bottom to top.
 * expectPicture composites those layers with premultiplied over onto the input with its keyed
 * subject removed, and matchesPicture compares an image with the result.
 */
#include "tests/support/effect_trail_model.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace testing_support {

namespace {

// Visibility thresholds for expectPicture: a layer counts at a pixel when its coverage is at least
// kWhole and no layer above it covers more than kNone.
constexpr double kWhole = 0.999;
constexpr double kNone = 0.001;

// A row of texels, 1 inside [first, first + size) and 0 elsewhere, sampled with
// linear filtering and clamp-to-edge at `p` in texel units.
double sampleRow(double p, int first, int size, std::uint32_t texels) {
  // Texel i has its centre at i + 0.5. For p = 10.5, s is 10 and f is 0, giving texel 10 alone.
  // For p = 10.0, s is 9.5, giving half of texel 9 and half of texel 10, so with first = 10 the
  // result is 0.5.
  const double s = p - 0.5;
  const double i0 = std::floor(s);
  const double f = s - i0;
  auto texel = [&](double i) {
    // Clamping the index repeats the edge texel past either end, as clamp-to-edge does.
    const double clamped = std::clamp(i, 0.0, static_cast<double>(texels) - 1.0);
    return clamped >= first && clamped < first + size ? 1.0 : 0.0;
  };
  return (1.0 - f) * texel(i0) + f * texel(i0 + 1.0);
}

// Coverage along one axis at texture coordinate u: sampled from the source
// directly, or from a history whose texels were themselves sampled from the source.
double axisCoverage(double u, int first, int size, std::uint32_t sourceTexels, std::uint32_t historyTexels) {
  // historyTexels of 0 means a direct read of the source.
  if (historyTexels == 0) return sampleRow(u * sourceTexels, first, size, sourceTexels);
  // Each history texel j holds the source sampled at j's centre. Those texels are then filtered
  // again. With 32 history texels over 64 source texels, texel j's centre falls at source p = 2j +
  // 1, which averages source texels 2j and 2j + 1.
  const double s = u * historyTexels - 0.5;
  const double j0 = std::floor(s);
  const double g = s - j0;
  auto historyTexel = [&](double j) {
    const double clamped = std::clamp(j, 0.0, static_cast<double>(historyTexels) - 1.0);
    return sampleRow((clamped + 0.5) / historyTexels * sourceTexels, first, size, sourceTexels);
  };
  return (1.0 - g) * historyTexel(j0) + g * historyTexel(j0 + 1.0);
}

// The point of the square's source picture that lands at output coordinate (u, v);
// false where a delayed copy is outside its own frame (the live picture is the frame).
bool sourcePoint(const DrawnSquare& drawn, double u, double v, double& px, double& py) {
  const CopyPlacement& c = drawn.placement;
  // This is the inverse of placedPoint. It removes the offset and the pivot, multiplies x by
  // aspect so that the rotation is undistorted, rotates by minus the rotation, divides by the
  // scale and adds the pivot back.
  px = (u - c.offsetX - c.pivotX) * drawn.aspect;
  py = v - c.offsetY - c.pivotY;
  const double cs = std::cos(-c.rotation), sn = std::sin(-c.rotation);
  const double rx = cs * px - sn * py;
  const double ry = sn * px + cs * py;
  // The same 0.05 floor that copyPlacement applies.
  const double scale = std::max(c.scale, 0.05);
  px = rx / drawn.aspect / scale + c.pivotX;
  py = ry / scale + c.pivotY;
  // Only history reads are cut off outside the unit square. A direct read always succeeds and
  // relies on sampleRow's clamp-to-edge.
  return drawn.historyWidth == 0 || (px >= 0.0 && py >= 0.0 && px <= 1.0 && py <= 1.0);
}

// Coverage at a point of the source picture, as one (unblurred) read gives it.
double coverageAt(const DrawnSquare& drawn, double px, double py) {
  // The square is axis-aligned in its source, so its coverage is the product of the two axes'
  // coverages.
  return axisCoverage(px, drawn.square.x, drawn.square.size, drawn.sourceWidth, drawn.historyWidth) *
         axisCoverage(py, drawn.square.y, drawn.square.size, drawn.sourceHeight, drawn.historyHeight);
}

// With a blur, the centre weighs 0.36 and the four diagonal taps 0.16 each.
double blurredCoverageAt(const DrawnSquare& drawn, double px, double py) {
  const double centre = coverageAt(drawn, px, py);
  if (drawn.blurTexels <= 0.0) return centre;
  const double dx = drawn.blurTexels / drawn.historyWidth, dy = drawn.blurTexels / drawn.historyHeight;
  // The weights sum to 0.36 + 4 × 0.16 = 1, so a fully covered neighbourhood stays at 1. The tap
  // offset converts blurTexels into texture units of the history.
  return 0.36 * centre + 0.16 * (coverageAt(drawn, px + dx, py + dy) + coverageAt(drawn, px - dx, py + dy) +
                                 coverageAt(drawn, px + dx, py - dy) + coverageAt(drawn, px - dx, py - dy));
}

double coverage(const DrawnSquare& drawn, double u, double v) {
  double px = 0.0, py = 0.0;
  // A point outside a delayed copy's own frame gives 0 rather than an edge texel.
  return sourcePoint(drawn, u, v, px, py) ? blurredCoverageAt(drawn, px, py) : 0.0;
}

// How strongly an outline shows at (u, v): the difference of the matte across 1.5
// texels in x and in y, unblurred, times 2.5, at most 1.
double edgeStrength(const DrawnSquare& drawn, double u, double v) {
  double px = 0.0, py = 0.0;
  if (!sourcePoint(drawn, u, v, px, py)) return 0.0;
  const double ex = 1.5 / drawn.historyWidth, ey = 1.5 / drawn.historyHeight;
  // This is a central difference over ±1.5 history texels. Inside the square both reads are 1 and
  // the strength is 0. Across a hard edge with matte 1 it is 1 − 0 = 1, and 2.5 clamps to 1.
  const double ax = drawn.matte * (coverageAt(drawn, px + ex, py) - coverageAt(drawn, px - ex, py));
  const double ay = drawn.matte * (coverageAt(drawn, px, py + ey) - coverageAt(drawn, px, py - ey));
  return std::clamp(std::hypot(ax, ay) * 2.5, 0.0, 1.0);
}

Colour scaled(const Colour& colour, double factor) {
  // All four channels are scaled, so a premultiplied colour stays premultiplied.
  return {colour[0] * factor, colour[1] * factor, colour[2] * factor, colour[3] * factor};
}

std::string format(hosting::Rgba8 colour) {
  return "(" + std::to_string(colour[0]) + ", " + std::to_string(colour[1]) + ", " + std::to_string(colour[2]) + ", " +
         std::to_string(colour[3]) + ")";
}

int largestDifference(hosting::Rgba8 a, hosting::Rgba8 b) {
  int largest = 0;
  // The largest per-channel gap, alpha included. This is what matchesPicture holds against its
  // tolerance.
  for (int c = 0; c < 4; ++c) largest = std::max(largest, std::abs(int{a[c]} - int{b[c]}));
  return largest;
}

// A history size of 0 in the scene means the history matches the output size.
std::uint32_t historyWidthOf(const TrailScene& scene) { return scene.historyWidth ? scene.historyWidth : scene.width; }
std::uint32_t historyHeightOf(const TrailScene& scene) {
  return scene.historyHeight ? scene.historyHeight : scene.height;
}

// The colour "Original" gives copy j of `copyCount` of a keyed colour.
Colour originalLook(const Colour& keyed, int j, int copyCount, float fade) {
  const double age = static_cast<double>(j) / copyCount;
  // Fade thins each older copy by 1 − 0.9·fade. Fade 0.5 gives 0.55 per copy, so copy 2 keeps
  // 0.3025 of the keyed alpha.
  const double alpha = keyed[3] * std::pow(static_cast<double>(1.0f - 0.9f * fade), j);
  Colour colour{0.0, 0.0, 0.0, alpha};
  for (int c = 0; c < 3; ++c) {
    // The keyed colour is unpremultiplied, darkened by up to 28% as the copy ages and
    // re-premultiplied with the faded alpha. A zero alpha yields black.
    const double straight = keyed[3] > 0.0 ? keyed[c] / keyed[3] : 0.0;
    colour[c] = std::clamp(straight * (1.0 - 0.28 * age), 0.0, 1.0) * alpha;
  }
  return colour;
}

DrawnSquare copyOf(const TrailScene& scene, int j, int sourceFrame) {
  DrawnSquare drawn;
  // The square as it stood in the frame this copy was captured from, not the current one.
  drawn.square = scene.squareOf(sourceFrame);
  drawn.sourceWidth = scene.inputWidth;
  drawn.sourceHeight = scene.inputHeight;
  drawn.historyWidth = historyWidthOf(scene);
  drawn.historyHeight = historyHeightOf(scene);
  drawn.placement = copyPlacement(scene.layout, j);
  drawn.aspect = scene.layout.aspect;
  const Colour keyed = keyedColour(colourOf(drawn.square.colour), scene.key);
  drawn.matte = keyed[3];
  // The blur reaches further the older the copy; it starts above 0.3 texels.
  const float age = static_cast<float>(j) / static_cast<float>(scene.layout.copyCount);
  // With blur 0.5 and 8 copies, copy 1 reaches 0.5 × 0.125 × 6 = 0.375 texels and is blurred. With
  // blur 0.2 it reaches 0.15 and is read unblurred.
  const float reach = scene.blur * age * 6.0f;
  drawn.blurTexels = reach > 0.3f ? reach : 0.0;
  drawn.outline = scene.outline;
  if (scene.outline) {
    // An outline copy takes the tint, clamped and faded like the alpha, instead of the square's
    // colour. sampledColour then scales it by edge strength rather than coverage.
    const double alpha = std::pow(static_cast<double>(1.0f - 0.9f * scene.fade), j);
    drawn.colour = {std::clamp(scene.tint[0], 0.0, 1.0) * alpha, std::clamp(scene.tint[1], 0.0, 1.0) * alpha,
                    std::clamp(scene.tint[2], 0.0, 1.0) * alpha, alpha};
  } else {
    drawn.colour = originalLook(keyed, j, scene.layout.copyCount, scene.fade);
  }
  return drawn;
}

double smoothstep(double edge0, double edge1, double x) {
  // Edges equal would divide by zero. matteOf adds 1e-4 to the upper edge so that a softness of 0
  // still works.
  const double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
  return t * t * (3.0 - 2.0 * t);
}

// The straight colour of a premultiplied one; transparent black at alpha 1e-5 or less.
Colour straightOf(const Colour& colour) {
  if (colour[3] <= 1e-5) return {0.0, 0.0, 0.0, 0.0};
  return {colour[0] / colour[3], colour[1] / colour[3], colour[2] / colour[3], colour[3]};
}

}  // namespace

Colour colourOf(hosting::Rgba8 bytes) {
  return {bytes[0] / 255.0, bytes[1] / 255.0, bytes[2] / 255.0, bytes[3] / 255.0};
}

hosting::Rgba8 bytesOf(const Colour& colour) {
  hosting::Rgba8 bytes;
  for (int c = 0; c < 4; ++c) {
    // Clamped, then rounded half away from zero: 0.5 × 255 = 127.5 becomes 128.
    bytes[c] = static_cast<std::uint8_t>(std::lround(std::clamp(colour[c], 0.0, 1.0) * 255.0));
  }
  return bytes;
}

Colour over(const Colour& a, const Colour& b) {
  Colour result;
  // Premultiplied source-over in every channel, alpha included. Half-transparent a over opaque b
  // gives alpha 0.5 + 1 × 0.5 = 1.
  for (int c = 0; c < 4; ++c) result[c] = a[c] + b[c] * (1.0 - a[3]);
  return result;
}

CopyPlacement copyPlacement(const LayoutInputs& in, int j) {
  const float jf = static_cast<float>(j);
  const float s = in.spacing;
  // Integer halving pairs the copies. Copies 1 and 2 get h = 1 and copies 3 and 4 get h = 2, while
  // side is +1 for odd j and −1 for even j. Both Sides and Fan therefore put copy 1 at +s, copy 2
  // at −s and copy 3 at +2s.
  const float h = static_cast<float>((j + 1) / 2);
  const float side = j % 2 == 1 ? 1.0f : -1.0f;
  // Copy 0 stays in place at scale 1 in every direction except Wave, Circle and Float, whose
  // offsets depend on time.
  float x = jf * s, y = 0.0f, rotation = 0.0f, scale = 1.0f + in.scaleStep * jf;
  CopyPlacement placement;
  switch (in.direction) {
    case 0:  // Right
      break;
    case 1:  // Left
      x = -(jf * s);
      break;
    case 2:  // Up
      x = 0.0f;
      y = (jf * s) * in.aspect;
      break;
    case 3:  // Down
      x = 0.0f;
      y = -(jf * s) * in.aspect;
      break;
    case 4:  // Diagonal
      x = (jf * s) * 0.8f;
      y = (jf * s) * in.aspect * 0.5f;
      break;
    case 5: {  // Depth
      // This is a geometric shrink. With spacing 0.1 the factor is 0.89 per copy, so copy 2 has
      // scale 0.7921 and is raised by (1 − 0.7921) × 0.3 ≈ 0.062 about a pivot high in the
      // picture. The scale step is ignored here.
      const float d = static_cast<float>(std::pow(static_cast<double>(0.93f - 0.4f * s), j));
      x = 0.0f;
      y = (1.0f - d) * 0.3f;
      scale = d;
      placement.pivotY = 0.8;
      break;
    }
    case 6:  // Fan
      x = 0.0f;
      // The rotation is in radians, growing with the pair number and alternating sides about a
      // pivot on the bottom edge.
      rotation = h * side * s * 1.4f;
      placement.pivotY = 0.0;
      break;
    case 7:  // Wave
      y = std::sin(0.7f * jf - 3.0f * in.time) * s * in.aspect * 0.6f;
      break;
    case 8: {  // Circle
      // 6.2831855 spreads the copies evenly over a full turn, and time turns the ring. At a = π a
      // copy is scaled by 1 − 2 × 0.125 = 0.75.
      const float a = 6.2831855f * jf / static_cast<float>(in.copyCount) + 0.4f * in.time;
      x = std::sin(a) * s * 2.5f;
      y = (std::cos(a) - 1.0f) * s * 1.2f * in.aspect;
      scale = 1.0f - (1.0f - std::cos(a)) * 0.25f * 0.5f;
      break;
    }
    default:  // Both Sides
      x = h * side * s;
      break;
  }
  if (in.floatAmount > 0.0f) {
    // Float adds a time-varying bob and a steady climb of 0.01 × amount per copy.
    y += std::sin(1.3f * in.time + 0.9f * jf) * in.floatAmount * 0.025f * in.aspect + 0.01f * in.floatAmount * jf;
  }
  placement.offsetX = x;
  placement.offsetY = y;
  placement.rotation = rotation;
  placement.scale = scale > 0.05f ? scale : 0.05f;
  return placement;
}

std::array<double, 2> placedPoint(const CopyPlacement& c, double aspect, double u, double v) {
  // This is the forward map of a source point to the output: scale about the pivot, rotate in
  // aspect-corrected space, then offset.
  const double px = (u - c.pivotX) * c.scale * aspect;
  const double py = (v - c.pivotY) * c.scale;
  const double cs = std::cos(c.rotation), sn = std::sin(c.rotation);
  return {(cs * px - sn * py) / aspect + c.pivotX + c.offsetX, sn * px + cs * py + c.pivotY + c.offsetY};
}

Colour sampledColour(const DrawnSquare& drawn, double u, double v) {
  const double covered = coverage(drawn, u, v);
  // Only history reads get this cut-off. They are dropped where coverage times matte is 0.002 or
  // less.
  if (drawn.historyWidth != 0 && covered * drawn.matte <= 0.002) return {0.0, 0.0, 0.0, 0.0};
  return scaled(drawn.colour, drawn.outline ? edgeStrength(drawn, u, v) : covered);
}

ExpectedPicture expectPicture(std::uint32_t width, std::uint32_t height, const BackgroundOf& background,
                              const std::vector<DrawnSquare>& bottomToTop) {
  ExpectedPicture picture{width, height, std::vector<Colour>(std::size_t{width} * height),
                          std::vector<int>(bottomToTop.size(), 0)};
  std::vector<double> covered(bottomToTop.size());
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      // Pixel centres are used, so pixel 0 of a 64-wide picture is at u = 0.5 / 64.
      const double u = (x + 0.5) / width, v = (y + 0.5) / height;
      Colour& pixel = picture.at(x, y);
      pixel = background(u, v);
      for (std::size_t i = 0; i < bottomToTop.size(); ++i) {
        covered[i] = coverage(bottomToTop[i], u, v);
        // Layers are laid bottom to top over the background. A layer with no coverage leaves the
        // pixel untouched.
        if (covered[i] > 0.0) pixel = over(sampledColour(bottomToTop[i], u, v), pixel);
      }
      // Walks from the top layer down. With three layers where the top one covers 0.0005 and the
      // middle one covers 1, the middle one is counted. Had the top one covered 0.5, no layer
      // would be counted.
      for (std::size_t i = bottomToTop.size(); i-- > 0;) {
        if (covered[i] >= kWhole) {
          ++picture.visible[i];
          break;
        }
        if (covered[i] > kNone) break;
      }
    }
  }
  return picture;
}

::testing::AssertionResult matchesPicture(const hosting::Image& image, const ExpectedPicture& expected, int tolerance) {
  // A size mismatch fails before any pixel is compared.
  if (image.width != expected.width || image.height != expected.height) {
    return ::testing::AssertionFailure() << "picture is " << image.width << "x" << image.height << ", expected "
                                         << expected.width << "x" << expected.height;
  }
  int wrong = 0, worst = 0;
  std::string worstText, first;
  for (std::uint32_t y = 0; y < image.height; ++y) {
    for (std::uint32_t x = 0; x < image.width; ++x) {
      // Compared in bytes, so the prediction is rounded just as the output was.
      const hosting::Rgba8 want = bytesOf(expected.at(x, y)), got = image.at(x, y);
      const int difference = largestDifference(want, got);
      if (difference <= tolerance) continue;
      const std::string text =
          "(" + std::to_string(x) + ", " + std::to_string(y) + ") is " + format(got) + ", expected " + format(want);
      // The message lists the first four wrong pixels and the single worst one, along with the
      // total.
      if (wrong < 4) first += "\n  " + text;
      if (difference > worst) {
        worst = difference;
        worstText = text;
      }
      ++wrong;
    }
  }
  if (wrong == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << wrong << " of " << image.width * image.height
                                       << " pixels differ by more than " << tolerance << "; worst: " << worstText
                                       << "; first:" << first;
}

void ExpectedRing::capture(int frame) {
  frames_.push_back(frame);
  while (static_cast<int>(frames_.size()) > capacity_) frames_.pop_front();
}

int ExpectedRing::frameAtAge(int age) const {
  const int held = size();
  // Age 0 is the newest frame. Ages past the oldest clamp to it: holding 5, 6 and 7, age 1 gives 6
  // and age 10 gives 5. delayedCopies calls this only when the ring holds more than one frame.
  return frames_[static_cast<std::size_t>(held - 1 - std::min(age, held - 1))];
}

Colour originalLookColour(hosting::Rgba8 square, int j, int copyCount, float fade) {
  return originalLook(colourOf(square), j, copyCount, fade);
}

double matteOf(const Colour& colour, const SubjectKey& key) {
  // Mode 5 keeps everything, transparent pixels included.
  if (key.mode == 5) return 1.0;
  const Colour c = straightOf(colour);
  // Rec. 709 luma of the straight colour.
  const double luma = 0.2126 * c[0] + 0.7152 * c[1] + 0.0722 * c[2];
  const double t = key.threshold, s = key.softness;
  double m = 1.0;
  // Mode 1 keeps what is brighter than the threshold and mode 2 keeps what is darker. With
  // threshold 0.5 and softness 0.1, a luma of 0.7 lies past the upper edge of 0.6001 and mode 1
  // keeps it fully.
  if (key.mode == 1) m = smoothstep(t - s, t + s + 1e-4, luma);
  if (key.mode == 2) m = 1.0 - smoothstep(t - s, t + s + 1e-4, luma);
  // Modes 3 and 4 drop pixels where green, or blue, exceeds the larger of the other two channels
  // by more than the threshold. Any other mode leaves the matte at alpha.
  if (key.mode == 3) m = 1.0 - smoothstep(t, t + s + 1e-4, c[1] - std::max(c[0], c[2]));
  if (key.mode == 4) m = 1.0 - smoothstep(t, t + s + 1e-4, c[2] - std::max(c[0], c[1]));
  return m * c[3];
}

Colour keyedColour(const Colour& colour, const SubjectKey& key) {
  Colour c = straightOf(colour);
  // Green, or blue, is pulled down to the larger of the other two channels before the matte is
  // applied.
  if (key.mode == 3) c[1] = std::min(c[1], std::max(c[0], c[2]));
  if (key.mode == 4) c[2] = std::min(c[2], std::max(c[0], c[1]));
  const double m = matteOf(colour, key);
  // The matte already includes alpha, so it serves as both the new alpha and the premultiplier.
  return {c[0] * m, c[1] * m, c[2] * m, m};
}

namespace {

DrawnSquare livePicture(const TrailScene& scene, int frame) {
  DrawnSquare live;
  // The front layer shows the square of the current frame, keyed, with the default placement and
  // no history, so it is read straight from the source.
  live.square = scene.squareOf(frame);
  live.sourceWidth = scene.inputWidth;
  live.sourceHeight = scene.inputHeight;
  live.aspect = scene.layout.aspect;
  live.colour = keyedColour(colourOf(live.square.colour), scene.key);
  return live;
}

// The delayed copies bottom first: the oldest first for "Newest In Front", the
// newest first for "Oldest In Front".
std::vector<DrawnSquare> delayedCopies(const TrailScene& scene, const ExpectedRing& ring) {
  std::vector<DrawnSquare> copies;  // newest first
  if (ring.size() > 1) {
    // Copy j shows the frame captured j × stride captures ago. Copy 0 is the live picture, so it
    // is not among these.
    for (int j = 1; j < scene.layout.copyCount; ++j)
      copies.push_back(copyOf(scene, j, ring.frameAtAge(j * scene.stride)));
  }
  // Order 0 reverses the list so that the oldest copy is at the bottom.
  if (scene.order == 0) std::reverse(copies.begin(), copies.end());
  return copies;
}

// A picture sampled at texture coordinate (u, v) with linear filtering and clamp-to-edge.
Colour sampleLinear(const ExpectedPicture& picture, double u, double v) {
  // This is bilinear filtering with clamp-to-edge over a predicted picture, used to magnify the
  // history.
  const double sx = u * picture.width - 0.5, sy = v * picture.height - 0.5;
  const double x0 = std::floor(sx), y0 = std::floor(sy);
  const double fx = sx - x0, fy = sy - y0;
  auto texel = [&](double x, double y) {
    return picture.at(static_cast<std::uint32_t>(std::clamp(x, 0.0, picture.width - 1.0)),
                      static_cast<std::uint32_t>(std::clamp(y, 0.0, picture.height - 1.0)));
  };
  Colour colour{};
  for (int c = 0; c < 4; ++c) {
    colour[c] = (1.0 - fy) * ((1.0 - fx) * texel(x0, y0)[c] + fx * texel(x0 + 1.0, y0)[c]) +
                fy * ((1.0 - fx) * texel(x0, y0 + 1.0)[c] + fx * texel(x0 + 1.0, y0 + 1.0)[c]);
  }
  return colour;
}

}  // namespace

std::vector<DrawnSquare> trailLayers(const TrailScene& scene, const ExpectedRing& ring, int frame) {
  std::vector<DrawnSquare> layers = delayedCopies(scene, ring);
  const DrawnSquare live = livePicture(scene, frame);
  // Order 0 puts the live picture on top of the copies; any other order puts it underneath them.
  if (scene.order == 0) {
    layers.push_back(live);
  } else {
    layers.insert(layers.begin(), live);
  }
  return layers;
}

ExpectedPicture expectTrail(const TrailScene& scene, const ExpectedRing& ring, int frame) {
  const DrawnSquare live = livePicture(scene, frame);
  DrawnSquare input = live;
  input.colour = colourOf(live.square.colour);
  const auto inputWithoutSubject = [&](double u, double v) {
    const Colour source = sampledColour(input, u, v);
    // The background is the unkeyed input scaled by one minus its matte, so a fully keyed subject
    // leaves nothing behind in it.
    return scaled(source, 1.0 - matteOf(source, scene.key));
  };
  const std::uint32_t historyWidth = historyWidthOf(scene), historyHeight = historyHeightOf(scene);
  if (historyWidth == scene.width && historyHeight == scene.height) {
    return expectPicture(scene.width, scene.height, inputWithoutSubject, trailLayers(scene, ring, frame));
  }
  // The copies are composited at the history's size into an 8-bit target, which the
  // final pass magnifies to the output with linear filtering.
  ExpectedPicture trail = expectPicture(
      historyWidth, historyHeight, [](double, double) { return Colour{}; }, delayedCopies(scene, ring));
  // Each texel is rounded to bytes and back, as the 8-bit target stores it.
  for (Colour& texel : trail.pixels) texel = colourOf(bytesOf(texel));
  ExpectedPicture picture{scene.width, scene.height, std::vector<Colour>(std::size_t{scene.width} * scene.height),
                          trail.visible};
  for (std::uint32_t y = 0; y < scene.height; ++y) {
    for (std::uint32_t x = 0; x < scene.width; ++x) {
      const double u = (x + 0.5) / scene.width, v = (y + 0.5) / scene.height;
      const Colour copies = sampleLinear(trail, u, v), front = sampledColour(live, u, v);
      const Colour background = inputWithoutSubject(u, v);
      // The live picture is drawn at output resolution, not through the history, and stacks by
      // order as in trailLayers.
      picture.at(x, y) =
          scene.order == 0 ? over(front, over(copies, background)) : over(copies, over(front, background));
    }
  }
  return picture;
}

}  // namespace testing_support
