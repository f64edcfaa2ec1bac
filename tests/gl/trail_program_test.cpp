#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "effects/cloneweave/look.glsl.h"
#include "effects/cloneweave/trail.glsl.h"
#include "fx/gl/include_expansion.h"
#include "fx/gl/layered_frame_store.h"
#include "fx/gl/render_target.h"
#include "fx/gl/shader_program.h"
#include "fx/gl/uniforms.h"
#include "tests/gl/gl_test_helpers.h"
#include "tests/support/glsl_probe.h"
#include "tests/support/texel_comparison.h"

namespace {

using testing_support::Rgba;
using testing_support::rgbaBytes;
using testing_support::rgbaNear;
using Vec3 = std::array<float, 3>;

constexpr float kByte = 1.0f / 255.0f;
constexpr float kPi = 3.14159265358979f;
constexpr int kMaxCopies = 32;
constexpr Rgba kClear = {0.0f, 0.0f, 0.0f, 0.0f};

// Everything the trail program reads besides the history itself. The defaults draw
// every copy untransformed and fully opaque, so a copy that should not be drawn shows.
struct TrailSettings {
  int copies = 0;
  std::array<float, kMaxCopies> layer{};
  std::array<float, kMaxCopies> alpha{};
  std::array<float, kMaxCopies * 2> offset{};
  std::array<float, kMaxCopies> scale{};
  std::array<float, kMaxCopies> rotation{};
  float pivotX = 0.5f, pivotY = 0.5f;
  int look = 0;
  Vec3 tint = {0.0f, 0.0f, 0.0f};
  float blur = 0.0f;
  float time = 0.0f;
  int oldestFront = 0;

  TrailSettings() {
    alpha.fill(1.0f);
    scale.fill(1.0f);
  }
};

// "Original": the copy's own colour, darker with age.
Rgba original(const Vec3& straight, float alpha, float age) {
  const float f = 1.0f - 0.28f * age;
  return {std::min(straight[0] * f, 1.0f) * alpha, std::min(straight[1] * f, 1.0f) * alpha,
          std::min(straight[2] * f, 1.0f) * alpha, alpha};
}

Rgba over(const Rgba& a, const Rgba& b) {
  return {a[0] + b[0] * (1 - a[3]), a[1] + b[1] * (1 - a[3]), a[2] + b[2] * (1 - a[3]), a[3] + b[3] * (1 - a[3])};
}

// Alpha of one layer as GL samples it: bilinear between texel centres, clamped at
// the edges. Coordinates in texels.
struct AlphaGrid {
  int width, height;
  std::vector<float> alpha;

  float at(int i, int j) const {
    return alpha[std::clamp(j, 0, height - 1) * width + std::clamp(i, 0, width - 1)];
  }
  float sample(float x, float y) const {
    const float fx = x - 0.5f, fy = y - 0.5f;
    const int i = static_cast<int>(std::floor(fx)), j = static_cast<int>(std::floor(fy));
    const float tx = fx - i, ty = fy - j;
    const float bottom = at(i, j) + (at(i + 1, j) - at(i, j)) * tx;
    const float top = at(i, j + 1) + (at(i + 1, j + 1) - at(i, j + 1)) * tx;
    return bottom + (top - bottom) * ty;
  }
};

std::vector<Rgba> uniformTexels(int width, int height, const Rgba& texel) {
  return std::vector<Rgba>(static_cast<std::size_t>(width) * height, texel);
}

// One program for the whole suite: llvmpipe compiles the 32-copy loop for most of a
// second, which every test would otherwise pay again.
class TrailProgramTest : public gl_test::GlTest {
 protected:
  static void SetUpTestSuite() {
    if (!testing_support::useGlTestContext()) return;
    const std::string source = fx::expandInclude(cloneweave::trailSource, "//#include look", cloneweave::lookSource);
    program_ = std::make_unique<fx::ShaderProgram>();
    program_->build(source.c_str(), "cloneweave_trail");
  }

  static void TearDownTestSuite() {
    if (program_ && testing_support::useGlTestContext()) program_->release();
    program_.reset();
  }

  void SetUp() override {
    GlTest::SetUp();
    ASSERT_TRUE(program_ && program_->id() != 0) << (program_ ? program_->log() : std::string());
  }

  void TearDown() override {
    target_.release();
    store_.release();
    GlTest::TearDown();
  }

  // A history of `layers` layers, each filled from its texel list.
  void makeHistory(int width, int height, GLenum format, const std::vector<std::vector<Rgba>>& layers) {
    // A store that already has this shape is kept; every layer is written anyway.
    store_.ensure(width, height, static_cast<int>(layers.size()), format);
    ASSERT_NE(store_.texture(), 0u);
    for (std::size_t l = 0; l < layers.size(); ++l) {
      ASSERT_TRUE(testing_support::uploadLayer(store_, static_cast<int>(l), layers[l]));
    }
  }

  // Draws the trail at history size, as the effect does, into a target of `format`.
  std::vector<Rgba> render(const TrailSettings& s, GLenum format = GL_RGBA8) {
    const int width = store_.width(), height = store_.height();
    EXPECT_TRUE(target_.create(width, height, format, GL_LINEAR, GL_CLAMP_TO_EDGE));
    program_->use();
    auto at = [](const char* name) { return program_->uniformLocation(name); };
    fx::setUniform(at("uHist"), 0);
    fx::setUniform(at("uCopies"), s.copies);
    fx::setUniformArray(at("uLayer"), s.layer.data(), kMaxCopies);
    fx::setUniformArray(at("uAlpha"), s.alpha.data(), kMaxCopies);
    fx::setUniformPairs(at("uOff"), s.offset.data(), kMaxCopies);
    fx::setUniformArray(at("uScale"), s.scale.data(), kMaxCopies);
    fx::setUniformArray(at("uRot"), s.rotation.data(), kMaxCopies);
    fx::setUniform(at("uPivot"), s.pivotX, s.pivotY);
    fx::setUniform(at("uAspect"), float(width) / float(height));
    fx::setUniform(at("uLook"), s.look);
    fx::setUniform(at("uTint"), s.tint[0], s.tint[1], s.tint[2]);
    fx::setUniform(at("uBlur"), s.blur);
    fx::setUniform(at("uTexel"), 1.0f / width, 1.0f / height);
    fx::setUniform(at("uTime"), s.time);
    fx::setUniform(at("uOldestFront"), s.oldestFront);
    testing_support::bindTextureUnit(0, GL_TEXTURE_2D_ARRAY, store_.texture());
    return testing_support::drawFullscreen(*program_, target_);
  }

  static inline std::unique_ptr<fx::ShaderProgram> program_;
  fx::LayeredFrameStore store_;
  fx::RenderTarget target_;
};

TEST_F(TrailProgramTest, NoCopiesWritesTransparentBlack) {
  makeHistory(8, 8, GL_RGBA8, {uniformTexels(8, 8, rgbaBytes(255, 255, 255, 255))});
  TrailSettings s;
  s.copies = 0;
  for (int order : {0, 1}) {
    s.oldestFront = order;
    for (const Rgba& texel : render(s)) EXPECT_TRUE(rgbaNear(texel, kClear, 0.0f)) << "order " << order;
  }
}

TEST_F(TrailProgramTest, OrderDecidesWhichOfTwoHalfTransparentCopiesIsOnTop) {
  // Straight (1, 0.5, 0) at alpha 128/255 and straight (0, 0.5, 1) at alpha 0.4; layer 0
  // is an opaque white decoy that copies beyond "uCopies" would reveal.
  const Rgba newer = rgbaBytes(128, 64, 0, 128);
  const Rgba older = rgbaBytes(0, 51, 102, 102);
  makeHistory(4, 4, GL_RGBA8,
              {uniformTexels(4, 4, rgbaBytes(255, 255, 255, 255)), uniformTexels(4, 4, newer),
               uniformTexels(4, 4, older)});
  TrailSettings s;
  s.copies = 2;
  s.layer[0] = 1.0f;
  s.layer[1] = 2.0f;
  s.alpha[1] = 0.8f;
  // Copy 0 has age 1/3 and copy 1 age 2/3.
  const Rgba copy0 = original({1.0f, 0.5f, 0.0f}, 128.0f / 255.0f, 1.0f / 3.0f);
  const Rgba copy1 = original({0.0f, 0.5f, 1.0f}, 0.4f * 0.8f, 2.0f / 3.0f);
  const struct {
    int oldestFront;
    Rgba expected;
  } cases[] = {{0, over(copy0, copy1)}, {1, over(copy1, copy0)}};
  for (const auto& c : cases) {
    s.oldestFront = c.oldestFront;
    for (const Rgba& texel : render(s)) {
      EXPECT_TRUE(rgbaNear(texel, c.expected, kByte)) << "oldestFront " << c.oldestFront;
    }
  }
}

// Geometry: one copy of a ramp layer whose red byte is 32 per texel across and green
// 32 per texel up, so a bilinear sample at (x, y) texels reads (32x, 32y) / 255. Each
// case says, by hand, from which source point (in texels) an output texel centre
// should take its colour; outside the source frame the copy is transparent.
struct GeometryCase {
  const char* name;
  int width, height;
  float offsetX, offsetY, scale, rotation, pivotX, pivotY;
  std::function<std::array<float, 2>(float x, float y)> source;
};

TEST_F(TrailProgramTest, CopiesAreMovedScaledAndTurnedAboutThePivot) {
  const GeometryCase cases[] = {
      {"untransformed", 8, 8, 0, 0, 1, 0, 0.5f, 0.5f, [](float x, float y) { return std::array<float, 2>{x, y}; }},
      {"offset two texels right and one down", 8, 8, 0.25f, -0.125f, 1, 0, 0.5f, 0.5f,
       [](float x, float y) { return std::array<float, 2>{x - 2, y + 1}; }},
      {"half size about the centre covers the middle half", 8, 8, 0, 0, 0.5f, 0, 0.5f, 0.5f,
       [](float x, float y) { return std::array<float, 2>{4 + (x - 4) * 2, 4 + (y - 4) * 2}; }},
      {"double size about the centre", 8, 8, 0, 0, 2.0f, 0, 0.5f, 0.5f,
       [](float x, float y) { return std::array<float, 2>{4 + (x - 4) / 2, 4 + (y - 4) / 2}; }},
      {"half size about the lower-left quarter point", 8, 8, 0, 0, 0.5f, 0, 0.25f, 0.25f,
       [](float x, float y) { return std::array<float, 2>{2 + (x - 2) * 2, 2 + (y - 2) * 2}; }},
      // A quarter turn counter-clockwise: what was right of the centre is now above it.
      {"quarter turn", 8, 8, 0, 0, 1, kPi / 2, 0.5f, 0.5f,
       [](float x, float y) { return std::array<float, 2>{4 + (y - 4), 4 - (x - 4)}; }},
      {"quarter turn, then one texel right", 8, 8, 0.125f, 0, 1, kPi / 2, 0.5f, 0.5f,
       [](float x, float y) { return std::array<float, 2>{4 + (y - 4), 4 - (x - 1 - 4)}; }},
      // On a 2:1 frame the turn is square in pixels, not in texture coordinates.
      {"quarter turn on a wide frame", 8, 4, 0, 0, 1, kPi / 2, 0.5f, 0.5f,
       [](float x, float y) { return std::array<float, 2>{4 + (y - 2), 2 - (x - 4)}; }},
  };
  const float blue = 128.0f / 255.0f;
  for (const GeometryCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Rgba> ramp;
    for (int j = 0; j < c.height; ++j) {
      for (int i = 0; i < c.width; ++i) ramp.push_back(rgbaBytes(32 * i + 16, 32 * j + 16, 128, 255));
    }
    makeHistory(c.width, c.height, GL_RGBA8, {ramp});
    TrailSettings s;
    s.copies = 1;
    s.offset[0] = c.offsetX;
    s.offset[1] = c.offsetY;
    s.scale[0] = c.scale;
    s.rotation[0] = c.rotation;
    s.pivotX = c.pivotX;
    s.pivotY = c.pivotY;
    const std::vector<Rgba> texels = render(s);
    for (int j = 0; j < c.height; ++j) {
      for (int i = 0; i < c.width; ++i) {
        const std::array<float, 2> p = c.source(i + 0.5f, j + 0.5f);
        const bool inside = p[0] >= 0 && p[0] <= c.width && p[1] >= 0 && p[1] <= c.height;
        const Rgba expected = inside ? original({32 * p[0] / 255, 32 * p[1] / 255, blue}, 1.0f, 0.5f) : kClear;
        EXPECT_TRUE(rgbaNear(texels[j * c.width + i], expected, 1.5f * kByte)) << "texel " << i << ", " << j;
      }
    }
  }
}

TEST_F(TrailProgramTest, ScaleHasAFloorOfFivePercent) {
  // At scale 0.05 a copy spans 1.6 texels of 32 around the centre: the middle 2 x 2
  // texel centres lie inside it. Scale 0 must behave the same, not divide by zero.
  makeHistory(32, 32, GL_RGBA8, {uniformTexels(32, 32, rgbaBytes(255, 255, 255, 255))});
  TrailSettings s;
  s.copies = 1;
  s.scale[0] = 0.0f;
  const std::vector<Rgba> texels = render(s);
  const Rgba white = original({1.0f, 1.0f, 1.0f}, 1.0f, 0.5f);
  for (int j = 0; j < 32; ++j) {
    for (int i = 0; i < 32; ++i) {
      const bool inside = (i == 15 || i == 16) && (j == 15 || j == 16);
      EXPECT_TRUE(rgbaNear(texels[j * 32 + i], inside ? white : kClear, kByte)) << "texel " << i << ", " << j;
    }
  }
}

// Blur: one opaque texel in an empty layer; the drawn copy's response is its kernel.
struct BlurCase {
  const char* name;
  int size;
  float blur;
  int drawnCopy;    // of 11; the others have opacity 0
  float tapTexels;  // distance of the diagonal taps by hand; 0 for no blur
};

TEST_F(TrailProgramTest, OlderCopiesAreBlurredWithFourDiagonalTaps) {
  const BlurCase cases[] = {
      {"newest copy, age 1/12, taps half a texel away", 8, 1.0f, 0, 0.5f},
      {"oldest copy, age 11/12, taps 5.5 texels away", 16, 1.0f, 10, 5.5f},
      {"blur 0.1, age 5/12, strength 0.25 is not blurred", 8, 0.1f, 4, 0.0f},
      {"blur 0.1, age 7/12, strength 0.35 is blurred", 8, 0.1f, 6, 0.35f},
      {"no blur at all", 16, 0.0f, 10, 0.0f},
  };
  const Vec3 colour = {1.0f, 128.0f / 255.0f, 0.0f};
  for (const BlurCase& c : cases) {
    SCOPED_TRACE(c.name);
    const int centre = c.size / 2 - 1;
    AlphaGrid grid{c.size, c.size, std::vector<float>(c.size * c.size, 0.0f)};
    grid.alpha[centre * c.size + centre] = 1.0f;
    std::vector<Rgba> layer = uniformTexels(c.size, c.size, kClear);
    layer[centre * c.size + centre] = rgbaBytes(255, 128, 0, 255);
    makeHistory(c.size, c.size, GL_RGBA8, {layer});
    TrailSettings s;
    s.copies = 11;
    s.blur = c.blur;
    s.alpha.fill(0.0f);
    s.alpha[c.drawnCopy] = 1.0f;
    const float age = (c.drawnCopy + 1) / 12.0f;
    const std::vector<Rgba> texels = render(s);
    for (int j = 0; j < c.size; ++j) {
      for (int i = 0; i < c.size; ++i) {
        const float x = i + 0.5f, y = j + 0.5f, d = c.tapTexels;
        float a = grid.sample(x, y);
        if (d > 0) {
          a = 0.36f * a + 0.16f * (grid.sample(x + d, y + d) + grid.sample(x - d, y + d) +
                                   grid.sample(x + d, y - d) + grid.sample(x - d, y - d));
        }
        EXPECT_TRUE(rgbaNear(texels[j * c.size + i], original(colour, a, age), 2 * kByte))
            << "texel " << i << ", " << j;
      }
    }
  }
}

// Two texels of straight red, drawn as one copy at age 1/2 and read back in float.
std::vector<Rgba> kept(const std::vector<Rgba>& texels, const std::vector<bool>& keep) {
  std::vector<Rgba> expected;
  for (std::size_t t = 0; t < texels.size(); ++t) {
    expected.push_back(keep[t] ? original({1.0f, 0.0f, 0.0f}, texels[t][3], 0.5f) : kClear);
  }
  return expected;
}

TEST_F(TrailProgramTest, TexelsOfAlphaUpTo0002ContributeNothing) {
  // Byte texels cannot hold 0.002, so the cut is checked on a float history.
  const std::vector<Rgba> layer = {{0.002f, 0.0f, 0.0f, 0.002f}, {0.003f, 0.0f, 0.0f, 0.003f}};
  makeHistory(2, 1, GL_RGBA32F, {layer});
  TrailSettings s;
  s.copies = 1;
  const std::vector<Rgba> texels = render(s, GL_RGBA32F);
  const std::vector<Rgba> expected = kept(layer, {false, true});
  EXPECT_TRUE(testing_support::texelsMatch(texels, expected, 1e-6f));
}

TEST_F(TrailProgramTest, TheFaintestByteAlphaIsKeptAndColourWithoutAlphaDropped) {
  const std::vector<Rgba> layer = {rgbaBytes(200, 100, 50, 0), rgbaBytes(1, 0, 0, 1)};
  makeHistory(2, 1, GL_RGBA8, {layer});
  TrailSettings s;
  s.copies = 1;
  const std::vector<Rgba> texels = render(s, GL_RGBA32F);
  const std::vector<Rgba> expected = kept(layer, {false, true});
  EXPECT_TRUE(testing_support::texelsMatch(texels, expected, 1e-6f));
}

// "Glow Outline": alpha becomes the length of the matte's gradient over +-1.5 texels,
// times 2.5, drawn in the tint; only where the copy itself is present.
struct OutlineCase {
  const char* name;
  std::function<float(int i, int j)> alpha;
};

TEST_F(TrailProgramTest, GlowOutlineShowsTheEdgeOfTheMatteInTheTint) {
  const OutlineCase cases[] = {
      {"step from 1 to 0.8 across", [](int i, int) { return i < 4 ? 1.0f : 0.8f; }},
      {"step from 1 to 0.8 upwards", [](int, int j) { return j < 4 ? 1.0f : 0.8f; }},
      {"corner of an opaque quarter", [](int i, int j) { return i < 4 && j < 4 ? 1.0f : 0.8f; }},
      {"edge of a subject against nothing", [](int i, int) { return i < 4 ? 1.0f : 0.0f; }},
  };
  const Vec3 tint = {1.5f, 0.9f, -0.2f};  // clamped to (1, 0.9, 0)
  const float copyAlpha = 0.6f;
  for (const OutlineCase& c : cases) {
    SCOPED_TRACE(c.name);
    AlphaGrid grid{8, 8, {}};
    std::vector<Rgba> layer;
    for (int j = 0; j < 8; ++j) {
      for (int i = 0; i < 8; ++i) {
        const int a = static_cast<int>(std::lround(c.alpha(i, j) * 255));
        grid.alpha.push_back(a / 255.0f);
        layer.push_back(rgbaBytes(a / 2, a / 2, a / 2, a));
      }
    }
    makeHistory(8, 8, GL_RGBA8, {layer});
    TrailSettings s;
    s.copies = 1;
    s.look = 7;
    s.tint = tint;
    s.alpha[0] = copyAlpha;
    const std::vector<Rgba> texels = render(s);
    for (int j = 0; j < 8; ++j) {
      for (int i = 0; i < 8; ++i) {
        const float x = i + 0.5f, y = j + 0.5f;
        float a = 0.0f;
        if (grid.sample(x, y) > 0.002f) {
          const float ax = grid.sample(x + 1.5f, y) - grid.sample(x - 1.5f, y);
          const float ay = grid.sample(x, y + 1.5f) - grid.sample(x, y - 1.5f);
          a = std::min(std::sqrt(ax * ax + ay * ay) * 2.5f, 1.0f) * copyAlpha;
        }
        EXPECT_TRUE(rgbaNear(texels[j * 8 + i], {a, 0.9f * a, 0.0f, a}, 1.5f * kByte)) << "texel " << i << ", " << j;
      }
    }
  }
}

// Other looks on a flat layer of straight (1, 0.5, 0), luma 0.5702, at alpha 200/255
// with opacity 0.5; colours worked out by hand from each look's formula.
struct LookCase {
  const char* name;
  int look;
  int copies;
  int drawnCopy;
  float time;
  Vec3 tint;
  Vec3 colour;  // clamped, straight
};

TEST_F(TrailProgramTest, LooksColourEachCopyByAgeAndIndex) {
  const float neonShade = 0.45f + 0.75f * 0.5702f;
  const LookCase cases[] = {
      {"Mono at age 1/2", 4, 1, 0, 0.0f, {}, {0.42765f, 0.42765f, 0.42765f}},
      {"Red Shadows at age 1/2", 6, 1, 0, 0.0f, {}, {0.575315f, 0.044255f, 0.070808f}},
      // Hue 0.07 x 2 for the second copy: sector 0 at 0.84 of the way to yellow.
      {"Neon Rainbow, copy index 2", 3, 2, 1, 0.0f, {}, {neonShade, 0.864f * neonShade, 0.15f * neonShade}},
      // Hue 0.07 + 2.5 s x 0.08 = 0.27: sector 1.
      {"Neon Rainbow after 2.5 s", 3, 1, 0, 2.5f, {}, {0.473f * neonShade, neonShade, 0.15f * neonShade}},
      {"Dream Smear at age 1/2", 9, 1, 0, 0.0f, {0.0f, 0.0f, 1.0f}, {0.54f, 0.27f, 0.66f}},
      {"Dream Smear at age 1/3 is clamped", 9, 2, 0, 0.0f, {1.0f, 1.0f, 1.0f}, {1.0f, 0.939444f, 0.612222f}},
  };
  makeHistory(4, 4, GL_RGBA8, {uniformTexels(4, 4, rgbaBytes(200, 100, 0, 200))});
  const float a = 200.0f / 255.0f * 0.5f;
  for (const LookCase& c : cases) {
    SCOPED_TRACE(c.name);
    TrailSettings s;
    s.copies = c.copies;
    s.look = c.look;
    s.time = c.time;
    s.tint = c.tint;
    s.alpha.fill(0.0f);
    s.alpha[c.drawnCopy] = 0.5f;
    const Rgba expected = {c.colour[0] * a, c.colour[1] * a, c.colour[2] * a, a};
    for (const Rgba& texel : render(s)) EXPECT_TRUE(rgbaNear(texel, expected, kByte));
  }
}

}  // namespace
