/*
 * Renders the final compositing program over a uniform picture and trail and checks each output
 * texel against hand-worked premultiplied colours. The program is built once per suite from
 * gl_test::finalRunTimeSource. render fills the lower-left 4 x 4 of an 8 x 8 float texture with
 * the picture, limits sampling to that corner through uMaxUV, sets every uniform from
 * FinalSettings, binds the trail on unit 1 and the input on unit 0, and draws into a 4 x 4 RGBA8
 * target. expectCases builds each case from default settings changed by a lambda through with(),
 * and compares to within one byte step.
 */
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "fx/gl/render_target.h"
#include "fx/gl/shader_program.h"
#include "fx/gl/texture.h"
#include "fx/gl/uniforms.h"
#include "tests/gl/final_run_time_source.h"
#include "tests/gl/gl_test_helpers.h"
#include "tests/support/glsl_probe.h"

namespace {

using testing_support::Rgba;
using testing_support::rgbaNear;
using Vec3 = std::array<float, 3>;

// The output is an RGBA8 host framebuffer: one step of rounding.
constexpr float kByte = 1.0f / 255.0f;

// Output size; the picture is the lower-left 4 x 4 of an 8 x 8 input whose unused
// rest is a colour no case produces.
constexpr int kSize = 4;
// render sets uMaxUV to 4 / 8 = 0.5 on both axes, so only the picture corner should ever be
// sampled.
constexpr int kInputSize = 8;
constexpr Rgba kUnused = {1.0f, 0.0f, 1.0f, 1.0f};

// Premultiplied picture: straight (0.5, 0.25, 0.1) at alpha 0.6, luma 0.29232.
constexpr Rgba kPicture = {0.3f, 0.15f, 0.06f, 0.6f};
// A picture whose colour exceeds its alpha, as hosts that send straight colour do.
constexpr Rgba kBrightPicture = {0.9f, 0.5f, 0.2f, 0.4f};
// Premultiplied, alpha 0.25, used where the order of trail and live picture is tested.
constexpr Rgba kTrail = {0.1f, 0.2f, 0.05f, 0.25f};
constexpr Rgba kClear = {0.0f, 0.0f, 0.0f, 0.0f};

// The defaults hold for any field a case leaves alone: transparent background (2), hidden front
// copy (2) and mix 1. With all defaults the output is the trail alone, which is what "trail
// without glow" expects.
struct FinalSettings {
  int matte = 0;
  float thr = 0.5f;
  float soft = 0.1f;
  int bg = 2;
  Vec3 bgColor = {0.2f, 0.4f, 0.6f};
  int front = 2;
  int look = 0;
  Vec3 tint = {0.9f, 0.1f, 0.3f};
  float time = 0.0f;
  int oldestFront = 0;
  float glow = 0.0f;
  float mix = 1.0f;
};

struct FinalCase {
  const char* name;
  Rgba picture;
  Rgba trail;
  FinalSettings settings;
  Rgba expected;
};

// Captureless lambdas convert to this function pointer, so each case can state only what it
// changes from the defaults.
FinalSettings with(void (*change)(FinalSettings&)) {
  FinalSettings s;
  change(s);
  return s;
}

// One program for the whole suite: compiling it is most of the suite's time on llvmpipe.
class FinalProgramTest : public gl_test::GlTest {
 protected:
  // Without a GL test context no program is built and program_ stays null. A failed build is not
  // reported here; SetUp checks id() and prints the log in every test instead.
  static void SetUpTestSuite() {
    if (!testing_support::useGlTestContext()) return;
    const std::string source = gl_test::finalRunTimeSource();
    program_ = std::make_unique<fx::ShaderProgram>();
    program_->build(source.c_str(), "cloneweave_final");
  }

  static void TearDownTestSuite() {
    if (program_ && testing_support::useGlTestContext()) program_->release();
    program_.reset();
  }

  void SetUp() override {
    GlTest::SetUp();
    ASSERT_TRUE(program_ && program_->id() != 0) << (program_ ? program_->log() : std::string());
    ASSERT_TRUE(target_.create(kSize, kSize, GL_RGBA8, GL_LINEAR, GL_CLAMP_TO_EDGE));
  }

  void TearDown() override {
    target_.release();
    input_.release();
    trail_.release();
    GlTest::TearDown();
  }

  // Both textures are rebuilt on each call. The trail is one colour throughout, so its linear
  // filtering cannot change what is sampled.
  std::vector<Rgba> render(const Rgba& picture, const Rgba& trail, const FinalSettings& s) {
    std::vector<Rgba> input(kInputSize * kInputSize, kUnused);
    for (int j = 0; j < kSize; ++j) {
      for (int i = 0; i < kSize; ++i) input[j * kInputSize + i] = picture;
    }
    EXPECT_TRUE(testing_support::makeTexture(input_, kInputSize, kInputSize, GL_RGBA32F, input, GL_NEAREST));
    EXPECT_TRUE(testing_support::makeTexture(trail_, kSize, kSize, GL_RGBA32F,
                                             std::vector<Rgba>(kSize * kSize, trail), GL_LINEAR));
    program_->use();
    // Captures nothing: program_ is static, which lets the short lambda serve every uniform below.
    auto at = [](const char* name) { return program_->uniformLocation(name); };
    fx::setUniform(at("uIn"), 0);
    fx::setUniform(at("uTrail"), 1);
    fx::setUniform(at("uMaxUV"), float(kSize) / kInputSize, float(kSize) / kInputSize);
    fx::setUniform(at("uMatte"), s.matte);
    fx::setUniform(at("uThr"), s.thr);
    fx::setUniform(at("uSoft"), s.soft);
    fx::setUniform(at("uBg"), s.bg);
    fx::setUniform(at("uBgColor"), s.bgColor[0], s.bgColor[1], s.bgColor[2]);
    fx::setUniform(at("uFront"), s.front);
    fx::setUniform(at("uLook"), s.look);
    fx::setUniform(at("uTint"), s.tint[0], s.tint[1], s.tint[2]);
    fx::setUniform(at("uTime"), s.time);
    fx::setUniform(at("uOldestFront"), s.oldestFront);
    fx::setUniform(at("uGlow"), s.glow);
    fx::setUniform(at("uMix"), s.mix);
    testing_support::bindTextureUnit(1, GL_TEXTURE_2D, trail_.id());
    testing_support::bindTextureUnit(0, GL_TEXTURE_2D, input_.id());
    std::vector<Rgba> texels = testing_support::drawFullscreen(*program_, target_);
    // Both units are unbound after the draw, so no texture is left bound when the next render
    // rebuilds them or TearDown releases them.
    testing_support::bindTextureUnit(1, GL_TEXTURE_2D, 0);
    testing_support::bindTextureUnit(0, GL_TEXTURE_2D, 0);
    return texels;
  }

  // The picture and trail are uniform, so every texel of the output must match the one expected
  // colour.
  void expectCases(const std::vector<FinalCase>& cases) {
    for (const FinalCase& c : cases) {
      SCOPED_TRACE(c.name);
      for (const Rgba& texel : render(c.picture, c.trail, c.settings)) {
        EXPECT_TRUE(rgbaNear(texel, c.expected, kByte));
      }
    }
  }

  static inline std::unique_ptr<fx::ShaderProgram> program_;
  fx::RenderTarget target_;
  fx::Texture input_;
  fx::Texture trail_;
};

// The front copy is hidden by default and the trail is clear, so the output is the background
// alone. bg 0 keeps what the matte leaves: (1 - 0.6) x (0.3, 0.15, 0.06, 0.6) = (0.12, 0.06,
// 0.024, 0.24); with matte 5 the matte is 1 and nothing remains.
TEST_F(FinalProgramTest, Backgrounds) {
  expectCases({
      // The subject's matte is the picture's alpha 0.6: 40 % of the picture remains.
      {"input without the subject", kPicture, kClear, with([](FinalSettings& s) { s.bg = 0; }),
       {0.12f, 0.06f, 0.024f, 0.24f}},
      {"input without the subject, whole picture keyed", kPicture, kClear,
       with([](FinalSettings& s) { s.bg = 0; s.matte = 5; }), kClear},
      {"black", kPicture, kClear, with([](FinalSettings& s) { s.bg = 1; }), {0.0f, 0.0f, 0.0f, 1.0f}},
      {"transparent", kPicture, kClear, with([](FinalSettings& s) { s.bg = 2; }), kClear},
      {"custom colour", kPicture, kClear, with([](FinalSettings& s) { s.bg = 4; }), {0.2f, 0.4f, 0.6f, 1.0f}},
      {"full input", kPicture, kClear, with([](FinalSettings& s) { s.bg = 5; }), kPicture},
  });
}

// y is the row centre in 0..1, so row 0 at y = 0.125 expects (0.06375, 0.0225, 0.33125, 1).
TEST_F(FinalProgramTest, HeatGradientRunsFromDeepBlueAtTheBottomToVioletAtTheTop) {
  FinalSettings s;
  s.bg = 3;
  const std::vector<Rgba> texels = render(kPicture, kClear, s);
  for (int j = 0; j < kSize; ++j) {
    const float y = (j + 0.5f) / kSize;
    const Rgba expected = {0.03f + 0.27f * y, 0.02f + 0.02f * y, 0.3f + 0.25f * y, 1.0f};
    for (int i = 0; i < kSize; ++i) EXPECT_TRUE(rgbaNear(texels[j * kSize + i], expected, kByte)) << "row " << j;
  }
}

// An opaque black background leaves the front copy's colour as it is and brings alpha to 1: the
// live picture plus 0.4 x black keeps (0.3, 0.15, 0.06). Mono at age 0 is luma times alpha,
// 0.29232 x 0.6 = 0.175392.
TEST_F(FinalProgramTest, FrontCopyOverBlack) {
  const float shade = 0.45f + 0.75f * 0.29232f;  // Neon's brightness for luma 0.29232
  expectCases({
      {"live picture", kPicture, kClear, with([](FinalSettings& s) { s.bg = 1; s.front = 0; }),
       {0.3f, 0.15f, 0.06f, 1.0f}},
      {"styled Mono at age 0", kPicture, kClear, with([](FinalSettings& s) { s.bg = 1; s.front = 1; s.look = 4; }),
       {0.29232f * 0.6f, 0.29232f * 0.6f, 0.29232f * 0.6f, 1.0f}},
      // Glow Outline falls back to Original at age 0: the keyed colour unchanged, not the tint.
      {"styled Glow Outline", kPicture, kClear, with([](FinalSettings& s) { s.bg = 1; s.front = 1; s.look = 7; }),
       {0.3f, 0.15f, 0.06f, 1.0f}},
      // Index 0, so the hue is time alone: 2.5 s x 0.08 = 0.2, sector 1 at 0.2.
      {"styled Neon Rainbow after 2.5 s", kPicture, kClear,
       with([](FinalSettings& s) { s.bg = 1; s.front = 1; s.look = 3; s.time = 2.5f; }),
       {0.83f * shade * 0.6f, shade * 0.6f, 0.15f * shade * 0.6f, 1.0f}},
      // mix((0.5, 0.25, 0.1), tint (0.9, 0.1, 0.3), 0.35) x 1.4 = (0.896, 0.2765, 0.238).
      {"styled Dream Smear at age 0", kPicture, kClear,
       with([](FinalSettings& s) { s.bg = 1; s.front = 1; s.look = 9; }),
       {0.896f * 0.6f, 0.2765f * 0.6f, 0.238f * 0.6f, 1.0f}},
      // Straight grey 0.9 at alpha 0.5: mix(0.9, tint, 0.35) x 1.4 = (1.26, 0.868, 0.966), clamped.
      {"styled Dream Smear is clamped before it is premultiplied", {0.45f, 0.45f, 0.45f, 0.5f}, kClear,
       with([](FinalSettings& s) { s.bg = 1; s.front = 1; s.look = 9; }), {0.5f, 0.434f, 0.483f, 1.0f}},
      {"hidden", kPicture, kClear, with([](FinalSettings& s) { s.bg = 1; s.front = 2; }), {0.0f, 0.0f, 0.0f, 1.0f}},
      // Whole picture: matte 1 whatever the alpha, so the straight colour goes in front opaque.
      {"whole picture keyed", kPicture, kClear, with([](FinalSettings& s) { s.bg = 1; s.front = 0; s.matte = 5; }),
       {0.5f, 0.25f, 0.1f, 1.0f}},
  });
}

TEST_F(FinalProgramTest, GreenScreenKeysTheBackgroundAndDespillsTheSubject) {
  expectCases({
      {"screen pixel stays background", {0.2f, 0.9f, 0.3f, 1.0f}, kClear,
       with([](FinalSettings& s) { s.bg = 0; s.front = 0; s.matte = 3; s.thr = 0.1f; s.soft = 0.2f; }),
       {0.2f, 0.9f, 0.3f, 1.0f}},
      {"subject pixel loses its green spill", {0.5f, 0.55f, 0.3f, 1.0f}, kClear,
       with([](FinalSettings& s) { s.bg = 0; s.front = 0; s.matte = 3; s.thr = 0.1f; s.soft = 0.2f; }),
       {0.5f, 0.5f, 0.3f, 1.0f}},
  });
}

// The background is transparent by default, so the output is only the two layers, and oldestFront
// picks which one goes on top. Either way alpha is 0.6 + 0.4 x 0.25 = 0.25 + 0.75 x 0.6 = 0.7.
TEST_F(FinalProgramTest, OrderOfTrailAndLivePicture) {
  expectCases({
      // Picture over trail: (0.3, 0.15, 0.06, 0.6) + 0.4 x (0.1, 0.2, 0.05, 0.25).
      {"newest in front: live picture over the trail", kPicture, kTrail,
       with([](FinalSettings& s) { s.front = 0; s.oldestFront = 0; }), {0.34f, 0.23f, 0.08f, 0.7f}},
      // Trail over picture: (0.1, 0.2, 0.05, 0.25) + 0.75 x (0.3, 0.15, 0.06, 0.6).
      {"oldest in front: trail over the live picture", kPicture, kTrail,
       with([](FinalSettings& s) { s.front = 0; s.oldestFront = 1; }), {0.325f, 0.3125f, 0.095f, 0.7f}},
  });
}

// At glow 0.5 the trail's colour is scaled by 1.3 with its alpha kept (0.5 becomes 0.65), and the
// cap on colour rises from alpha to alpha + 0.3. kBrightPicture with bg 5 shows it: red 0.9 is cut
// to 0.4, and with glow to 0.7, while green 0.5 is cut only without glow.
TEST_F(FinalProgramTest, GlowBrightensTheTrailAndLoosensTheColourLimit) {
  const Rgba trail = {0.5f, 0.2f, 0.1f, 0.5f};
  expectCases({
      {"trail without glow", kPicture, trail, FinalSettings{}, trail},
      {"trail with glow 0.5 is 30 % brighter", kPicture, trail, with([](FinalSettings& s) { s.glow = 0.5f; }),
       {0.65f, 0.26f, 0.13f, 0.5f}},
      {"colour limited to alpha without glow", kBrightPicture, kClear, with([](FinalSettings& s) { s.bg = 5; }),
       {0.4f, 0.4f, 0.2f, 0.4f}},
      {"colour limited to alpha + 0.3 with glow 0.5", kBrightPicture, kClear,
       with([](FinalSettings& s) { s.bg = 5; s.glow = 0.5f; }), {0.7f, 0.5f, 0.2f, 0.4f}},
  });
}

TEST_F(FinalProgramTest, MixBlendsTheCompositeOverTheUntouchedInput) {
  // Composite: picture over the custom colour = (0.3, 0.15, 0.06, 0.6) + 0.4 x (0.2, 0.4, 0.6, 1).
  expectCases({
      {"mix 0 is the input", kPicture, kClear, with([](FinalSettings& s) { s.bg = 4; s.front = 0; s.mix = 0.0f; }),
       kPicture},
      {"mix 0 is the input even beyond its alpha", kBrightPicture, kClear,
       with([](FinalSettings& s) { s.bg = 4; s.front = 0; s.mix = 0.0f; }), kBrightPicture},
      {"mix 0.5 averages", kPicture, kClear, with([](FinalSettings& s) { s.bg = 4; s.front = 0; s.mix = 0.5f; }),
       {0.34f, 0.23f, 0.18f, 0.8f}},
      {"mix 1 is the composite", kPicture, kClear, with([](FinalSettings& s) { s.bg = 4; s.front = 0; s.mix = 1.0f; }),
       {0.38f, 0.31f, 0.30f, 1.0f}},
  });
}

}  // namespace
