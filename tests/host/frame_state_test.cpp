// Frames as a host runs them: the plugin draws into the host's framebuffer over
// the whole viewport, whatever raster state the host left on, and hands the GL
// state back as it found it.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "fx/gl/gl_procs.h"
#include "tests/support/host_fixture.h"
#include "tests/support/host_gl_state.h"
#include "tests/support/host_pixels.h"
#include "tools/hosting/gl_state.h"
#include "tools/hosting/host_framebuffer.h"
#include "tools/hosting/input_texture.h"

namespace {

using testing_support::InstanceTest;

constexpr ffgl::FFUInt32 kBackground = 5;
constexpr float kCustomColor = 4.0f;
constexpr float kBackgroundColour[3] = {0.55f, 0.04f, 0.05f};  // the default "Background Color"

// Half-transparent and premultiplied, as hosts hand pictures to effects.
constexpr hosting::Rgba8 kInput = {50, 100, 26, 128};
// What the host's framebuffer held before the frame.
constexpr hosting::Rgba8 kHostPicture = {10, 200, 30, 60};

// With the "Custom Color" background and no delayed copy held yet (the first
// frame, or the first after the history was emptied), the output is the live
// keyed picture over the opaque colour: input + colour x (1 - input alpha).
hosting::Rgba8 expectedWithoutCopies() {
  const float alpha = kInput[3] / 255.0f;
  return testing_support::toRgba8(kInput[0] / 255.0f + kBackgroundColour[0] * (1.0f - alpha),
                                  kInput[1] / 255.0f + kBackgroundColour[1] * (1.0f - alpha),
                                  kInput[2] / 255.0f + kBackgroundColour[2] * (1.0f - alpha), 1.0f);
}

constexpr int kTolerance = 2;

class FrameTest : public InstanceTest {
 protected:
  void SetUp() override {
    InstanceTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(instance->setFloat(kBackground, kCustomColor), ffgl::FF_SUCCESS);
  }

  // Input and output of one size, or a picture inside a larger allocation.
  void makeHostSide(std::uint32_t width, std::uint32_t height, std::uint32_t hardwareWidth = 0,
                    std::uint32_t hardwareHeight = 0) {
    std::string error;
    input = hosting::InputTexture::create(hosting::Image::filled(width, height, kInput), hardwareWidth, hardwareHeight,
                                       error);
    ASSERT_NE(input, nullptr) << error;
    output = hosting::HostFramebuffer::create(width, height, error);
    ASSERT_NE(output, nullptr) << error;
    output->fill(kHostPicture);
  }

  ffgl::FFResult frame() {
    return session->renderFrame(*instance, input->record(), *output, hosting::transportAtFrame(frames++, 60.0, 120.0f));
  }

  std::unique_ptr<hosting::InputTexture> input;
  std::unique_ptr<hosting::HostFramebuffer> output;
  std::uint32_t frames = 0;
};

// --- Host raster state left on ------------------------------------------------

struct HostState {
  const char* label;
  void (*apply)();
};

void scissorCorner() {
  glEnable(GL_SCISSOR_TEST);
  glScissor(10, 10, 40, 30);
}

void depthTestWithoutWrites() {
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_GREATER);
  glDepthMask(GL_FALSE);
}

void subtractiveBlending() {
  glEnable(GL_BLEND);
  fx::glProcs.glBlendEquation(GL_FUNC_REVERSE_SUBTRACT);
  glBlendFunc(GL_ONE, GL_ONE);
}

void ffglDefaultBlending() {
  glDisable(GL_BLEND);
  fx::glProcs.glBlendEquation(GL_FUNC_ADD);
  glBlendFunc(GL_ONE, GL_ZERO);
}

void redAndAlphaMasked() { glColorMask(GL_FALSE, GL_TRUE, GL_TRUE, GL_FALSE); }

// The instance still draws its own output size; the host gets its viewport back.
void quarterViewport() { glViewport(0, 0, 80, 45); }

void PrintTo(const HostState& state, std::ostream* out) { *out << state.label; }

const HostState kHostStates[] = {
    {"FfglDefaults", [] {}},
    {"Scissor", scissorCorner},
    {"DepthTest", depthTestWithoutWrites},
    {"Blending", subtractiveBlending},
    {"ColourMask", redAndAlphaMasked},
    {"SmallerViewport", quarterViewport},
    {"AllAtOnce",
     [] {
       scissorCorner();
       depthTestWithoutWrites();
       subtractiveBlending();
       redAndAlphaMasked();
       quarterViewport();
     }},
};

class FrameUnderHostState : public FrameTest, public ::testing::WithParamInterface<HostState> {};

TEST_P(FrameUnderHostState, DrawsTheWholeViewportAndPutsTheStateBack) {
  makeHostSide(kWidth, kHeight);
  for (int i = 0; i < 2; ++i) {
    session->prepareFrame(*instance, *output, hosting::transportAtFrame(frames++, 60.0, 120.0f));
    // Everything comes back as the host had it, except blending: a frame always
    // ends with blending off at the FFGL defaults, whatever the host had set.
    GetParam().apply();
    ffglDefaultBlending();
    const hosting::GlStateSnapshot expected = hosting::captureGlState();
    GetParam().apply();
    while (glGetError() != GL_NO_ERROR) {
    }
    ASSERT_EQ(instance->processFrame(input->record(), output->name()), ffgl::FF_SUCCESS) << "frame " << i;
    EXPECT_TRUE(testing_support::sameGlState(expected, hosting::captureGlState())) << "frame " << i;
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "frame " << i;
    if (i == 0) {
      EXPECT_TRUE(testing_support::allPixelsNear(output->read(), expectedWithoutCopies(), kTolerance));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(States, FrameUnderHostState, ::testing::ValuesIn(kHostStates),
                         [](const auto& info) { return std::string(info.param.label); });

// --- Sizes --------------------------------------------------------------------

TEST_F(FrameTest, FollowsAResizeOfTheOutput) {
  makeHostSide(kWidth, kHeight);
  ASSERT_EQ(frame(), ffgl::FF_SUCCESS);

  makeHostSide(2 * kWidth, 2 * kHeight);
  ASSERT_EQ(instance->resize({0, 0, 2 * kWidth, 2 * kHeight}), ffgl::FF_SUCCESS);
  ASSERT_EQ(frame(), ffgl::FF_SUCCESS);
  // A new output size empties the history, so again no delayed copy is drawn.
  EXPECT_TRUE(testing_support::allPixelsNear(output->read(), expectedWithoutCopies(), kTolerance));
}

TEST_F(FrameTest, ReadsOnlyThePictureOfALargerInputTexture) {
  // The unused texels of the allocation are magenta: any of them in the output
  // means the plugin sampled past Width or Height.
  makeHostSide(kWidth, kHeight, 256, 128);
  ASSERT_EQ(input->record().HardwareWidth, 256u);
  ASSERT_EQ(frame(), ffgl::FF_SUCCESS);
  EXPECT_TRUE(testing_support::allPixelsNear(output->read(), expectedWithoutCopies(), kTolerance));
}

}  // namespace
