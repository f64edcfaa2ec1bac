#include "effects/cloneweave/final_variants.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "effects/cloneweave/final.glsl.h"
#include "effects/cloneweave/look.glsl.h"
#include "fx/gl/include_expansion.h"
#include "fx/gl/render_target.h"
#include "fx/gl/shader_program.h"
#include "fx/gl/texture.h"
#include "fx/gl/uniforms.h"
#include "tests/gl/final_run_time_source.h"
#include "tests/gl/gl_test_helpers.h"
#include "tests/support/glsl_probe.h"
#include "tests/support/texel_comparison.h"

namespace {

using testing_support::Rgba;

constexpr int kWidth = 8;
constexpr int kHeight = 4;
constexpr int kSubjectKeys = 6;
constexpr int kBackgrounds = 6;
constexpr int kLooks = 10;
constexpr int kOrders = 2;

// Varied premultiplied texels: keyed and unkeyed, green and blue spill, bright and
// dark, and colour above alpha as hosts sending straight colour give.
std::vector<Rgba> pictureTexels() {
  std::vector<Rgba> texels;
  for (int j = 0; j < kHeight; ++j) {
    for (int i = 0; i < kWidth; ++i) {
      const float a = (j == 0) ? 1.0f : 0.2f * static_cast<float>(j + i % 3);
      texels.push_back({0.11f * static_cast<float>(i % 5), 0.9f - 0.1f * static_cast<float>(i),
                        0.13f * static_cast<float>(i + j) * 0.5f, a});
    }
  }
  return texels;
}

std::vector<Rgba> trailTexels() {
  std::vector<Rgba> texels;
  for (int j = 0; j < kHeight; ++j) {
    for (int i = 0; i < kWidth; ++i) {
      const float a = 0.12f * static_cast<float>(i);
      texels.push_back({a * 0.7f, a * 0.3f * static_cast<float>(j), a * 0.5f, a});
    }
  }
  return texels;
}

// Each variant draws exactly what the run-time program draws with the same front
// copy, for every key, look, background and order: the variants only drop branches.
class FinalVariantsTest : public gl_test::GlTest {
 protected:
  void TearDown() override {
    testing_support::bindTextureUnit(1, GL_TEXTURE_2D, 0);
    testing_support::bindTextureUnit(0, GL_TEXTURE_2D, 0);
    runTime_.release();
    variant_.release();
    target_.release();
    input_.release();
    trail_.release();
    GlTest::TearDown();
  }

  // `front` is -1 for a variant, which has it compiled in.
  std::vector<Rgba> draw(fx::ShaderProgram& program, int front, int matte, int bg, int look, int order,
                         float glow = 0.4f, float mix = 0.8f) {
    program.use();
    auto at = [&](const char* name) { return program.uniformLocation(name); };
    fx::setUniform(at("uIn"), 0);
    fx::setUniform(at("uTrail"), 1);
    fx::setUniform(at("uMaxUV"), 1.0f, 1.0f);
    fx::setUniform(at("uMatte"), matte);
    if (front >= 0) fx::setUniform(at("uFront"), front);
    fx::setUniform(at("uThr"), 0.3f);
    fx::setUniform(at("uSoft"), 0.12f);
    fx::setUniform(at("uBg"), bg);
    fx::setUniform(at("uBgColor"), 0.2f, 0.4f, 0.6f);
    fx::setUniform(at("uLook"), look);
    fx::setUniform(at("uTint"), 0.9f, 0.1f, 0.3f);
    fx::setUniform(at("uTime"), 2.5f);
    fx::setUniform(at("uOldestFront"), order);
    fx::setUniform(at("uGlow"), glow);
    fx::setUniform(at("uMix"), mix);
    testing_support::bindTextureUnit(1, GL_TEXTURE_2D, trail_.id());
    testing_support::bindTextureUnit(0, GL_TEXTURE_2D, input_.id());
    return testing_support::drawFullscreen(program, target_);
  }

  // The run-time program, a float target (so that a difference below an 8-bit step
  // shows too) and the two pictures, on units 0 and 1 while the test runs.
  void prepare() {
    const std::string source = gl_test::finalRunTimeSource();
    ASSERT_TRUE(runTime_.build(source.c_str(), "final_run_time")) << runTime_.log();
    ASSERT_TRUE(target_.create(kWidth, kHeight, GL_RGBA32F, GL_NEAREST, GL_CLAMP_TO_EDGE));
    ASSERT_TRUE(testing_support::makeTexture(input_, kWidth, kHeight, GL_RGBA32F, pictureTexels(), GL_NEAREST));
    ASSERT_TRUE(testing_support::makeTexture(trail_, kWidth, kHeight, GL_RGBA32F, trailTexels(), GL_NEAREST));
  }

  // variant_ draws what the run-time program draws with front copy `front` and key
  // `matte`, for every look and order, and for every background or only `background`.
  void expectDrawsAsTheRunTimeProgram(int front, int matte, int background = -1) {
    for (int bg = 0; bg < kBackgrounds; ++bg) {
      if (background >= 0 && bg != background) continue;
      for (int look = 0; look < kLooks; ++look) {
        for (int order = 0; order < kOrders; ++order) {
          SCOPED_TRACE(testing::Message() << "front " << front << " key " << matte << " background " << bg << " look "
                                          << look << " order " << order);
          const std::vector<Rgba> want = draw(runTime_, front, matte, bg, look, order);
          ASSERT_TRUE(testing_support::texelsMatch(draw(variant_, -1, matte, bg, look, order), want));
        }
      }
    }
  }

  fx::ShaderProgram runTime_;
  fx::ShaderProgram variant_;
  fx::RenderTarget target_;
  fx::Texture input_;
  fx::Texture trail_;
};

TEST_F(FinalVariantsTest, EveryVariantMatchesTheRunTimeProgramBitForBit) {
  ASSERT_NO_FATAL_FAILURE(prepare());
  for (int front = 0; front < cloneweave::kFinalVariants; ++front) {
    variant_.release();
    const std::string variantSource = cloneweave::finalVariantSource(cloneweave::finalVariantIndex(front));
    ASSERT_TRUE(variant_.build(variantSource.c_str(), "final_variant")) << variant_.log();
    // The mode is a constant of the variant, not the run-time program's uniform.
    ASSERT_EQ(variant_.uniformLocation("uFront"), -1) << "variant " << front << " reads \"uFront\" at run time";
    for (int matte = 0; matte < kSubjectKeys; ++matte) {
      ASSERT_NO_FATAL_FAILURE(expectDrawsAsTheRunTimeProgram(front, matte));
    }
  }
}

// The programs for the keys that read alpha alone draw exactly what the run-time
// program draws with those keys, for every front copy, look and order: the one for
// any background over every background, the one for "Input Background" over it.
TEST_F(FinalVariantsTest, TheProgramsForKeysByAlphaMatchTheRunTimeProgramBitForBit) {
  constexpr int kInputBackground = 0;
  ASSERT_NO_FATAL_FAILURE(prepare());
  for (int front = 0; front < cloneweave::kFinalVariants; ++front) {
    for (int matte : {0, 5}) {
      for (int background : {1, kInputBackground}) {
        variant_.release();
        const int index = cloneweave::finalProgramIndex(front, matte, background, false);
        const std::string programSource = cloneweave::finalProgramSource(index);
        ASSERT_TRUE(variant_.build(programSource.c_str(), "final_by_alpha")) << variant_.log();
        // The colour keys' threshold and softness are not in it at all, nor, in the
        // program for "Input Background", the choice of background.
        ASSERT_EQ(variant_.uniformLocation("uThr"), -1) << "front " << front;
        ASSERT_EQ(variant_.uniformLocation("uBg") == -1, background == kInputBackground) << "program " << index;
        ASSERT_NO_FATAL_FAILURE(
            expectDrawsAsTheRunTimeProgram(front, matte, background == kInputBackground ? kInputBackground : -1));
      }
    }
  }
}

// The plain programs draw what the run-time program draws with the live picture in
// front, no glow and "Mix" at 1, for every front copy, key by alpha and look, but for
// the mix: mix(input, picture, 1) is the picture, which the plain program draws as it
// is, while the run-time program's mix comes to input + (picture - input) and rounds
// twice (on llvmpipe 0.423488 for the same picture's value, an ulp apart). So a value
// may differ by that rounding alone, and where it does the plain program's is the
// exact one.
TEST_F(FinalVariantsTest, ThePlainProgramsDrawTheRunTimeProgramsPictureUnmixed) {
  constexpr int kInputBackground = 0;
  ASSERT_NO_FATAL_FAILURE(prepare());
  fx::ShaderProgram unmixed;
  for (int front = 0; front < cloneweave::kFinalVariants; ++front) {
    for (int matte : {0, 5}) {
      variant_.release();
      const int index = cloneweave::finalProgramIndex(front, matte, kInputBackground, true);
      ASSERT_TRUE(variant_.build(cloneweave::finalProgramSource(index).c_str(), "final_plain")) << variant_.log();
      // Nothing of the order, the glow or the mix is read at run time.
      for (const char* name : {"uOldestFront", "uGlow", "uMix"}) {
        ASSERT_EQ(variant_.uniformLocation(name), -1) << name << " in program " << index;
      }
      for (int look = 0; look < kLooks; ++look) {
        SCOPED_TRACE(testing::Message() << "front " << front << " key " << matte << " look " << look);
        const std::vector<Rgba> plain = draw(variant_, -1, matte, kInputBackground, look, 0, 0.0f, 1.0f);
        const std::vector<Rgba> runTime = draw(runTime_, front, matte, kInputBackground, look, 0, 0.0f, 1.0f);
        for (std::size_t t = 0; t < plain.size(); ++t) {
          for (int c = 0; c < 4; ++c) {
            EXPECT_NEAR(runTime[t][c], plain[t][c], 2e-7f) << "texel " << t << " channel " << c;
          }
        }
      }
    }
  }
}

// Without its front copy mode the final pass does not build: no build can fall back
// to choosing the mode at run time unnoticed.
TEST_F(FinalVariantsTest, TheFinalPassWithoutAFrontCopyModeDoesNotBuild) {
  const std::string source = fx::expandInclude(cloneweave::finalSource, "//#include look", cloneweave::lookSource);
  testing::internal::CaptureStderr();  // the build's own report of the failure
  const bool built = variant_.build(source.c_str(), "final_without_mode");
  testing::internal::GetCapturedStderr();
  EXPECT_FALSE(built);
  EXPECT_NE(variant_.log().find("FRONT_COPY"), std::string::npos) << variant_.log();
}

TEST(FinalVariantIndex, ClampsOutOfRangeChoices) {
  EXPECT_EQ(cloneweave::finalVariantIndex(-1), 0);
  EXPECT_EQ(cloneweave::finalVariantIndex(7), cloneweave::kFinalVariants - 1);
}

TEST(FinalProgramIndex, TheColourKeysAloneGetTheProgramsForEveryKeyAndBackground) {
  constexpr int kVariants = cloneweave::kFinalVariants;
  for (bool plain : {false, true}) {
    for (int matte = -1; matte <= 6; ++matte) {
      const bool colourKey = matte >= 1 && matte <= 4;
      for (int background = 0; background < kBackgrounds; ++background) {
        const int byAlpha = background != 0 ? 2 + kVariants : 2 + (plain ? 3 : 2) * kVariants;
        EXPECT_EQ(cloneweave::finalProgramIndex(2, matte, background, plain), colourKey ? 2 : byAlpha)
            << "key " << matte << ", background " << background << (plain ? ", plain" : "");
      }
    }
  }
  EXPECT_EQ(cloneweave::finalProgramIndex(9, 0, 0, true), cloneweave::kFinalPrograms - 1);
}

// Plain is the live picture in front, no glow and "Mix" at exactly 1.
TEST(FinalProgramIndex, DrawsPlainOnlyAtTheDefaultOrderWithoutGlowAtFullMix) {
  EXPECT_TRUE(cloneweave::drawsPlain(0, 0.0f, 1.0f));
  EXPECT_FALSE(cloneweave::drawsPlain(1, 0.0f, 1.0f));
  EXPECT_FALSE(cloneweave::drawsPlain(0, 0.5f, 1.0f));
  EXPECT_FALSE(cloneweave::drawsPlain(0, 0.0f, 0.999f));
}

}  // namespace
