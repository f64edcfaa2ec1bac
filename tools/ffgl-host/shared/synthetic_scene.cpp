/*
 * Draws a deterministic test frame with integer arithmetic alone: a disc whose x advances with the
 * frame number and wraps around, and whose y follows a triangle wave, over a vertical gradient.
 */
#include "tools/ffgl-host/shared/synthetic_scene.h"

#include <cstdint>

namespace ffgl_host {

namespace {

// The bob follows a triangle wave so that only integer arithmetic decides where
// the subject is: no libm rounding can move it between platforms.
std::int64_t triangle(std::int64_t phase, std::int64_t period, std::int64_t amplitude) {
  // With period 24 and amplitude 30, phase 0 gives -15, phase 6 gives 0 and phase 12 gives 15, so
  // the offset swings from -amplitude/2 to +amplitude/2.
  const std::int64_t t = phase % period;
  const std::int64_t half = period / 2;
  return (t < half ? t : period - t) * 2 * amplitude / period - amplitude / 2;
}

}  // namespace

hosting::Image syntheticSubjectFrame(std::uint32_t width, std::uint32_t height, std::uint32_t frame) {
  hosting::Image image{width, height, {}};
  image.pixels.resize(std::size_t{width} * height * 4);
  const std::int64_t w = width, h = height;
  // The +1 keeps the radius at least 1 on frames smaller than 6 pixels.
  const std::int64_t radius = (h < w ? h : w) / 6 + 1;
  const std::int64_t travel = w + 2 * radius;
  // The disc moves w/40 per frame and wraps over w + 2r, so it enters from fully off the left
  // edge. At 160 x 90, radius 16, frame 10 puts it at x = 24.
  const std::int64_t centreX = (std::int64_t{frame} * w / 40) % travel - radius;
  const std::int64_t centreY = h / 2 + triangle(frame, 24, h / 3);
  for (std::int64_t y = 0; y < h; ++y) {
    for (std::int64_t x = 0; x < w; ++x) {
      const std::int64_t dx = x - centreX, dy = y - centreY;
      hosting::Rgba8 colour;
      if (dx * dx + dy * dy <= radius * radius) {
        // Inside the disc, red runs from 200 towards 255 across the frame and green from 150
        // towards 250 down it.
        colour = {static_cast<std::uint8_t>(200 + 55 * x / w), static_cast<std::uint8_t>(150 + 100 * y / h), 90, 255};
      } else {
        colour = {static_cast<std::uint8_t>(12 + 20 * y / h), 16, static_cast<std::uint8_t>(28 + 24 * y / h), 255};
      }
      image.set(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), colour);
    }
  }
  return image;
}

}  // namespace ffgl_host
