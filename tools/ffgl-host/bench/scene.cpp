/*
 * Builds each case's input picture and a history layer to match it. The opaque scene uses the
 * synthetic subject and a gradient layer. The performer scenes render the performer over
 * transparency and sample it down to history size. sceneName labels scenes for the report, and
 * coveredFraction measures how much of a layer has alpha.
 */
#include "tools/ffgl-host/bench/scene.h"

#include "tools/ffgl-host/shared/performer/performer.h"
#include "tools/ffgl-host/shared/synthetic_scene.h"

namespace ffgl_host {

namespace {

// A moment of the dance with the figure spread out.
constexpr double kPerformerSeconds = 1.3;

// Red ramps with x and green with y, blue is fixed and alpha is full. At width 640, x = 320 gives
// red 320 * 255 / 640 = 127 in integer division.
std::vector<std::uint8_t> opaquePattern(int width, int height) {
  std::vector<std::uint8_t> texels(static_cast<std::size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      std::uint8_t* texel = &texels[(static_cast<std::size_t>(y) * width + x) * 4];
      texel[0] = static_cast<std::uint8_t>(x * 255 / width);
      texel[1] = static_cast<std::uint8_t>(y * 255 / height);
      texel[2] = 96;
      texel[3] = 255;
    }
  }
  return texels;
}

}  // namespace

const char* sceneName(BenchScene scene) {
  switch (scene) {
    case BenchScene::Opaque:
      return "opaque";
    case BenchScene::Performer:
      return "performer";
    case BenchScene::Small:
      return "small subject";
  }
  return "?";
}

hosting::Image benchInput(BenchScene scene, std::uint32_t width, std::uint32_t height) {
  if (scene == BenchScene::Opaque) return syntheticSubjectFrame(width, height, 0);
  if (scene == BenchScene::Small) {
    return performerFrame(width, height, kPerformerSeconds, PerformerBackdrop::Transparent);
  }
  // The middle of the performer drawn twice as large: the figure fills four times
  // the area it does in a whole frame.
  const hosting::Image figure = performerFrame(2 * width, 2 * height, kPerformerSeconds, PerformerBackdrop::Transparent);
  // Starting the copy at (width/2, height/2) of the doubled frame keeps its middle: at width 640,
  // columns 320..959 of 1280 are copied.
  hosting::Image picture = hosting::Image::filled(width, height, {0, 0, 0, 0});
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) picture.set(x, y, figure.at(x + width / 2, y + height / 2));
  }
  return picture;
}

std::vector<std::uint8_t> historyLayer(BenchScene scene, const hosting::Image& input, int width, int height) {
  if (scene == BenchScene::Opaque) return opaquePattern(width, height);
  std::vector<std::uint8_t> texels(static_cast<std::size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Nearest texel, taken at texel centres: (x + 0.5) * input width / width, truncated. With
      // history width 320 and input width 640, x = 10 maps to 21.
      const auto sx = static_cast<std::uint32_t>((x + 0.5) * input.width / width);
      const auto sy = static_cast<std::uint32_t>((y + 0.5) * input.height / height);
      const hosting::Rgba8 texel = input.at(sx, sy);
      for (std::size_t c = 0; c < 4; ++c) texels[(static_cast<std::size_t>(y) * width + x) * 4 + c] = texel[c];
    }
  }
  return texels;
}

double coveredFraction(const std::vector<std::uint8_t>& layer) {
  std::size_t covered = 0;
  // Every fourth byte from index 3 is an alpha. An empty layer returns 0 instead of dividing by
  // zero.
  for (std::size_t i = 3; i < layer.size(); i += 4) covered += layer[i] > 0 ? 1 : 0;
  return layer.empty() ? 0.0 : static_cast<double>(covered) / static_cast<double>(layer.size() / 4);
}

}  // namespace ffgl_host
