#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "effects/cloneweave/capture.glsl.h"
#include "effects/cloneweave/capture_source.h"
#include "fx/gl/render_target.h"
#include "fx/gl/shader_program.h"
#include "fx/gl/texture.h"
#include "fx/gl/uniforms.h"
#include "tests/gl/gl_test_helpers.h"
#include "tests/support/glsl_probe.h"
#include "tests/support/texel_comparison.h"

namespace {

using testing_support::Rgba;
using testing_support::rgbaNear;

// The history is RGBA8: one step of rounding.
constexpr float kByte = 1.0f / 255.0f;

// History size; the picture occupies the lower-left 4 x 2 texels of an 8 x 8 input,
// and the unused rest is a colour no key produces.
constexpr int kWidth = 4;
constexpr int kHeight = 2;
constexpr int kInputSize = 8;
constexpr Rgba kUnused = {1.0f, 0.0f, 1.0f, 1.0f};

// Premultiplied input texels, bottom row first.
const std::array<Rgba, 8> kPicture = {{
    {0.0f, 0.0f, 0.0f, 0.0f},   // transparent
    {1.0f, 1.0f, 1.0f, 1.0f},   // white
    {0.0f, 0.0f, 0.0f, 1.0f},   // black
    {0.0f, 1.0f, 0.0f, 1.0f},   // pure green, luma 0.7152
    {0.0f, 0.0f, 1.0f, 1.0f},   // pure blue, luma 0.0722
    {0.4f, 0.4f, 0.4f, 0.5f},   // light grey (0.8) at half alpha
    {0.6f, 0.65f, 0.4f, 1.0f},  // green spill 0.05 on a bright subject, luma 0.62132
    {0.2f, 0.45f, 0.1f, 1.0f},  // green excess 0.25 inside the soft band, luma 0.37158
}};

float smoothstepRef(float edge0, float edge1, float x) {
  const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
  return t * t * (3.0f - 2.0f * t);
}

struct CaptureCase {
  const char* name;
  int matte;
  float thr;
  float soft;
  std::array<Rgba, 8> expected;
};

std::vector<CaptureCase> captureCases() {
  const float k7 = 1.0f - smoothstepRef(0.1f, 0.3001f, 0.25f);
  const Rgba clear = {0.0f, 0.0f, 0.0f, 0.0f};
  const Rgba white = {1.0f, 1.0f, 1.0f, 1.0f};
  const Rgba black = {0.0f, 0.0f, 0.0f, 1.0f};
  const Rgba green = {0.0f, 1.0f, 0.0f, 1.0f};
  const Rgba blue = {0.0f, 0.0f, 1.0f, 1.0f};
  const Rgba grey = kPicture[5];
  const Rgba spill = kPicture[6];
  const Rgba shade = kPicture[7];
  return {
      {"input alpha", 0, 0.5f, 0.1f, kPicture},
      {"bright subject", 1, 0.5f, 0.1f, {clear, white, clear, green, clear, grey, spill, clear}},
      {"dark subject", 2, 0.5f, 0.1f, {clear, clear, black, clear, blue, clear, clear, shade}},
      {"green screen despills what it keeps",
       3,
       0.1f,
       0.2f,
       {clear, white, black, clear, blue, grey, {0.6f, 0.6f, 0.4f, 1.0f}, {0.2f * k7, 0.2f * k7, 0.1f * k7, k7}}},
      {"blue screen", 4, 0.1f, 0.2f, {clear, white, black, green, clear, grey, spill, shade}},
      {"whole picture is opaque and straight",
       5,
       0.5f,
       0.1f,
       {black, white, black, green, blue, {0.8f, 0.8f, 0.8f, 1.0f}, spill, shade}},
      {"unknown mode keys like input alpha", 7, 0.5f, 0.1f, kPicture},
  };
}

class CaptureProgramTest : public gl_test::GlTest {
 protected:
  void SetUp() override {
    GlTest::SetUp();
    // The program for every key, as any caller may build it, and the effect's two.
    ASSERT_TRUE(runTime_.build(cloneweave::captureSource, "cloneweave_capture")) << runTime_.log();
    for (int i = 0; i < cloneweave::kCapturePrograms; ++i) {
      fx::ShaderProgram& program = effectPrograms_[static_cast<std::size_t>(i)];
      ASSERT_TRUE(program.build(cloneweave::captureProgramSource(i).c_str(), "cloneweave_capture")) << program.log();
    }
    std::vector<Rgba> input(kInputSize * kInputSize, kUnused);
    for (int j = 0; j < kHeight; ++j) {
      for (int i = 0; i < kWidth; ++i) input[j * kInputSize + i] = kPicture[j * kWidth + i];
    }
    // Float input so the key thresholds meet the texels' exact values.
    ASSERT_TRUE(testing_support::makeTexture(input_, kInputSize, kInputSize, GL_RGBA32F, input, GL_NEAREST));
    ASSERT_TRUE(target_.create(kWidth, kHeight, GL_RGBA8, GL_LINEAR, GL_CLAMP_TO_EDGE));
  }

  void TearDown() override {
    target_.release();
    input_.release();
    runTime_.release();
    for (fx::ShaderProgram& program : effectPrograms_) program.release();
    GlTest::TearDown();
  }

  // The program the effect draws "Subject Key" option `matte` with.
  fx::ShaderProgram& effectProgram(int matte) {
    return effectPrograms_[static_cast<std::size_t>(cloneweave::captureProgramIndex(matte))];
  }

  // `program` over the used corner (maxU x maxV) of `input` into `target`.
  static std::vector<Rgba> capture(fx::ShaderProgram& program, const fx::Texture& input, const fx::RenderTarget& target,
                                   float maxU, float maxV, int matte, float thr, float soft) {
    program.use();
    fx::setUniform(program.uniformLocation("uIn"), 0);
    fx::setUniform(program.uniformLocation("uMaxUV"), maxU, maxV);
    fx::setUniform(program.uniformLocation("uMatte"), matte);
    fx::setUniform(program.uniformLocation("uThr"), thr);
    fx::setUniform(program.uniformLocation("uSoft"), soft);
    testing_support::bindTextureUnit(0, GL_TEXTURE_2D, input.id());
    return testing_support::drawFullscreen(program, target);
  }

  std::vector<Rgba> capture(fx::ShaderProgram& program, int matte, float thr, float soft) {
    return capture(program, input_, target_, float(kWidth) / kInputSize, float(kHeight) / kInputSize, matte, thr, soft);
  }

  fx::ShaderProgram runTime_;
  std::array<fx::ShaderProgram, cloneweave::kCapturePrograms> effectPrograms_;
  fx::Texture input_;
  fx::RenderTarget target_;
};

TEST_F(CaptureProgramTest, WritesThePictureKeyedAndPremultipliedByItsMatte) {
  for (const CaptureCase& c : captureCases()) {
    for (bool effects : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.name << (effects ? ", the effect's program" : ", the run-time program"));
      const std::vector<Rgba> texels = capture(effects ? effectProgram(c.matte) : runTime_, c.matte, c.thr, c.soft);
      ASSERT_EQ(texels.size(), c.expected.size());
      for (std::size_t t = 0; t < texels.size(); ++t) {
        EXPECT_TRUE(rgbaNear(texels[t], c.expected[t], kByte)) << "texel " << t;
      }
    }
  }
}

// The program for the keys by alpha keeps an "Input Alpha (keyed)" texel as it is,
// where the run-time program unpremultiplies it and multiplies by the same alpha
// again. From an 8-bit input, as hosts hand over, both write the same bytes: every
// alpha byte against every colour byte, valid premultiplied or not, for both keys and
// an option past the list. From a float input a byte may differ, and then the
// effect's is the closer to the texel's own value, which is what the key keeps.
TEST_F(CaptureProgramTest, TheProgramForKeysByAlphaWritesWhatTheRunTimeProgramWrites) {
  constexpr int kSide = 256;
  std::vector<Rgba> bytes(kSide * kSide);
  for (int a = 0; a < kSide; ++a) {
    for (int c = 0; c < kSide; ++c) bytes[a * kSide + c] = testing_support::rgbaBytes(c, (c * 7) % 256, 255 - c, a);
  }
  fx::Texture input;
  fx::RenderTarget target;
  ASSERT_TRUE(testing_support::makeTexture(input, kSide, kSide, GL_RGBA8, bytes, GL_LINEAR));
  ASSERT_TRUE(target.create(kSide, kSide, GL_RGBA8, GL_LINEAR, GL_CLAMP_TO_EDGE));
  for (int matte : {0, 5, 6}) {
    SCOPED_TRACE(testing::Message() << "8-bit input, key " << matte);
    ASSERT_EQ(cloneweave::captureProgramIndex(matte), 1);
    EXPECT_TRUE(
        testing_support::texelsMatch(capture(effectProgram(matte), input, target, 1.0f, 1.0f, matte, 0.5f, 0.1f),
                                     capture(runTime_, input, target, 1.0f, 1.0f, matte, 0.5f, 0.1f)));
  }

  // Float texels off the byte grid, most of them valid premultiplied.
  std::vector<Rgba> floats(kSide * kSide);
  std::uint32_t state = 5u;
  const auto unit = [&] {
    state = state * 1664525u + 1013904223u;
    return static_cast<float>(state >> 8) / 16777216.0f;
  };
  for (Rgba& texel : floats) {
    texel[3] = unit();
    for (int channel = 0; channel < 3; ++channel) texel[channel] = unit() * texel[3] * 1.05f;
  }
  ASSERT_TRUE(testing_support::makeTexture(input, kSide, kSide, GL_RGBA32F, floats, GL_NEAREST));
  const std::vector<Rgba> effect = capture(effectProgram(0), input, target, 1.0f, 1.0f, 0, 0.5f, 0.1f);
  const std::vector<Rgba> runTime = capture(runTime_, input, target, 1.0f, 1.0f, 0, 0.5f, 0.1f);
  int differing = 0;
  for (std::size_t t = 0; t < floats.size(); ++t) {
    for (int channel = 0; channel < 4; ++channel) {
      const float exact = std::clamp(floats[t][channel], 0.0f, 1.0f);
      const float effectError = std::abs(effect[t][channel] - exact);
      const float runTimeError = std::abs(runTime[t][channel] - exact);
      EXPECT_LE(effectError, runTimeError + 1e-6f) << "texel " << t << " channel " << channel;
      differing += effect[t][channel] != runTime[t][channel] ? 1 : 0;
    }
  }
  RecordProperty("float channels that differ", differing);
  target.release();
  input.release();
}

}  // namespace
