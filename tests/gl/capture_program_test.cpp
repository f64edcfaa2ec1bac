#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "effects/cloneweave/capture.glsl.h"
#include "fx/gl/render_target.h"
#include "fx/gl/shader_program.h"
#include "fx/gl/texture.h"
#include "fx/gl/uniforms.h"
#include "tests/gl/gl_test_helpers.h"
#include "tests/support/glsl_probe.h"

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
    ASSERT_TRUE(program_.build(cloneweave::captureSource, "cloneweave_capture")) << program_.log();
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
    program_.release();
    GlTest::TearDown();
  }

  std::vector<Rgba> capture(int matte, float thr, float soft) {
    program_.use();
    fx::setUniform(program_.uniformLocation("uIn"), 0);
    fx::setUniform(program_.uniformLocation("uMaxUV"), float(kWidth) / kInputSize, float(kHeight) / kInputSize);
    fx::setUniform(program_.uniformLocation("uMatte"), matte);
    fx::setUniform(program_.uniformLocation("uThr"), thr);
    fx::setUniform(program_.uniformLocation("uSoft"), soft);
    testing_support::bindTextureUnit(0, GL_TEXTURE_2D, input_.id());
    return testing_support::drawFullscreen(program_, target_);
  }

  fx::ShaderProgram program_;
  fx::Texture input_;
  fx::RenderTarget target_;
};

TEST_F(CaptureProgramTest, WritesThePictureKeyedAndPremultipliedByItsMatte) {
  for (const CaptureCase& c : captureCases()) {
    SCOPED_TRACE(c.name);
    const std::vector<Rgba> texels = capture(c.matte, c.thr, c.soft);
    ASSERT_EQ(texels.size(), c.expected.size());
    for (std::size_t t = 0; t < texels.size(); ++t) {
      EXPECT_TRUE(rgbaNear(texels[t], c.expected[t], kByte)) << "texel " << t;
    }
  }
}

}  // namespace
