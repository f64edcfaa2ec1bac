/*
 * Draws one frame of the built-in performer figure. performerPose gives the joints for a point in
 * time, bodyParts turns them into round-ended segments scaled to pixels, and performerFrame shades
 * each pixel from its distance to each part. Parts are layered in list order with antialiased
 * coverage into premultiplied colour. The green-screen backdrop fills whatever alpha remains with
 * a vertical gradient and makes the pixel opaque.
 */
#include "tools/ffgl-host/shared/performer/performer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "tools/ffgl-host/shared/performer/pose.h"

namespace ffgl_host {

namespace {

using Colour = std::array<float, 3>;  // straight, 0..1

constexpr Colour kSkin = {0.97f, 0.80f, 0.64f};
constexpr Colour kShirt = {1.0f, 0.55f, 0.12f};
constexpr Colour kTrousers = {0.22f, 0.42f, 0.98f};
constexpr Colour kStudioGreenLow = {0.10f, 0.70f, 0.20f};
constexpr Colour kStudioGreenHigh = {0.14f, 0.82f, 0.26f};

// A body part: a segment with round ends (a circle when both ends meet), in pixels.
struct Part {
  float ax, ay, bx, by, radius;
  Colour colour;
};

// Projects the point onto the segment, clamped to its ends, then subtracts the radius. The result
// is a signed distance that is negative inside the part. A zero-length segment, such as the head,
// skips the division and measures from its single point.
float distanceToPart(const Part& part, float x, float y) {
  const float dx = part.bx - part.ax, dy = part.by - part.ay;
  const float lengthSquared = dx * dx + dy * dy;
  float along = 0.0f;
  if (lengthSquared > 0.0f) along = std::clamp(((x - part.ax) * dx + (y - part.ay) * dy) / lengthSquared, 0.0f, 1.0f);
  const float px = part.ax + along * dx - x, py = part.ay + along * dy - y;
  return std::sqrt(px * px + py * py) - part.radius;
}

std::vector<Part> bodyParts(const PerformerPose& pose, float pixelsPerUnit) {
  auto part = [pixelsPerUnit](ScenePoint a, ScenePoint b, float radius, const Colour& colour) {
    return Part{a.x * pixelsPerUnit, a.y * pixelsPerUnit,    b.x * pixelsPerUnit,
                b.y * pixelsPerUnit, radius * pixelsPerUnit, colour};
  };
  // Back to front: legs, torso, head, then the arms, which swing across the body.
  std::vector<Part> parts;
  for (int i = 0; i < 2; ++i) {
    parts.push_back(part(pose.hip, pose.knee[i], 0.03f, kTrousers));
    parts.push_back(part(pose.knee[i], pose.foot[i], 0.024f, kTrousers));
  }
  parts.push_back(part(pose.hip, pose.neck, 0.052f, kShirt));
  parts.push_back(part(pose.head, pose.head, PerformerBuild::kHeadRadius, kSkin));
  for (int i = 0; i < 2; ++i) {
    parts.push_back(part(pose.shoulder, pose.elbow[i], 0.022f, kShirt));
    parts.push_back(part(pose.elbow[i], pose.hand[i], 0.018f, kSkin));
  }
  return parts;
}

std::uint8_t toByte(float value) {
  // The value is rounded rather than truncated, so 0.5 gives 128.
  return static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
}

}  // namespace

hosting::Image performerFrame(std::uint32_t width, std::uint32_t height, double seconds, PerformerBackdrop backdrop) {
  hosting::Image image = hosting::Image::filled(width, height, {0, 0, 0, 0});
  // An empty image returns at once, which also keeps the width/height aspect ratio from dividing
  // by zero.
  if (width == 0 || height == 0) return image;
  // Scene units are frame heights, so a pose coordinate of 1 spans the full height. The aspect
  // ratio passed to performerPose sets how wide the scene is.
  const float pixelsPerUnit = static_cast<float>(height);
  const std::vector<Part> parts =
      bodyParts(performerPose(static_cast<float>(width) / static_cast<float>(height), seconds), pixelsPerUnit);

  for (std::uint32_t y = 0; y < height; ++y) {
    // rise runs from 0 on row 0 to 1 on the last row. A one-row image divides by 1 so there is no
    // division by zero.
    const float rise = static_cast<float>(y) / static_cast<float>(height > 1 ? height - 1 : 1);
    for (std::uint32_t x = 0; x < width; ++x) {
      const float cx = static_cast<float>(x) + 0.5f, cy = static_cast<float>(y) + 0.5f;
      // Premultiplied colour and alpha, each part laid over the ones before it with
      // its pixel coverage, which a distance of half a pixel either way ramps.
      std::array<float, 4> pixel = {0.0f, 0.0f, 0.0f, 0.0f};
      for (const Part& part : parts) {
        // Coverage is 0.5 minus the signed distance: a pixel centre exactly on the edge gets 0.5,
        // one half a pixel inside gets 1, and one half a pixel outside gets 0.
        const float coverage = std::clamp(0.5f - distanceToPart(part, cx, cy), 0.0f, 1.0f);
        if (coverage <= 0.0f) continue;
        // This is the over operation with a straight part colour; for example, coverage 0.5 over
        // an empty pixel gives half the colour and alpha 0.5.
        for (int c = 0; c < 3; ++c) pixel[c] = part.colour[c] * coverage + pixel[c] * (1.0f - coverage);
        pixel[3] = coverage + pixel[3] * (1.0f - coverage);
      }
      if (backdrop == PerformerBackdrop::GreenScreen) {
        for (int c = 0; c < 3; ++c) {
          const float green = kStudioGreenLow[c] + (kStudioGreenHigh[c] - kStudioGreenLow[c]) * rise;
          // The backdrop is added under the premultiplied figure, weighted by the uncovered share,
          // which completes the pixel to full opacity.
          pixel[c] += green * (1.0f - pixel[3]);
        }
        pixel[3] = 1.0f;
      }
      // Bytes stay premultiplied; without the backdrop, uncovered pixels stay transparent black.
      image.set(x, y, {toByte(pixel[0]), toByte(pixel[1]), toByte(pixel[2]), toByte(pixel[3])});
    }
  }
  return image;
}

}  // namespace ffgl_host
