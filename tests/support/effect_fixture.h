// The fixture of the effect's end-to-end tests: one instance of the built module,
// driven frame by frame with a picture per frame as a host would, and the output
// read back after every frame. Only host_tests compiles this (it needs
// ORVAN_MODULE_PATH through host_fixture.h).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "tests/support/host_fixture.h"
#include "tools/hosting/host_framebuffer.h"
#include "tools/hosting/image.h"
#include "tools/hosting/input_texture.h"
#include "tools/hosting/transport.h"

namespace testing_support {

// FFGL parameter indices of the effect.
namespace param {
constexpr ffgl::FFUInt32 kLook = 0;
constexpr ffgl::FFUInt32 kTintColor = 1;
constexpr ffgl::FFUInt32 kFrontCopy = 4;
constexpr ffgl::FFUInt32 kBackground = 5;
constexpr ffgl::FFUInt32 kBackgroundColor = 6;
constexpr ffgl::FFUInt32 kDirection = 9;
constexpr ffgl::FFUInt32 kCopies = 10;
constexpr ffgl::FFUInt32 kDelay = 11;
constexpr ffgl::FFUInt32 kSpacing = 12;
constexpr ffgl::FFUInt32 kScaleStep = 13;
constexpr ffgl::FFUInt32 kFade = 14;
constexpr ffgl::FFUInt32 kFloat = 15;
constexpr ffgl::FFUInt32 kBlurOlder = 16;
constexpr ffgl::FFUInt32 kOrder = 17;
constexpr ffgl::FFUInt32 kCapture = 18;
constexpr ffgl::FFUInt32 kFreeze = 19;
constexpr ffgl::FFUInt32 kSubjectKey = 20;
constexpr ffgl::FFUInt32 kKeyThreshold = 21;
constexpr ffgl::FFUInt32 kKeySoftness = 22;
constexpr ffgl::FFUInt32 kQuality = 23;
constexpr ffgl::FFUInt32 kMix = 24;
}  // namespace param

class EffectTest : public InstanceTest {
 protected:
  void SetUp() override {
    InstanceTest::SetUp();
    if (HasFatalFailure()) return;
    // Continuous capture has to take every frame for the expected pictures to hold,
    // so the fixed step must be about the 1/30 s capture period or longer.
    const char* text = std::getenv("ORVAN_FIXED_DT");
    step = text ? std::atof(text) : 0.0;
    ASSERT_TRUE(step >= 0.0333333 && step <= 0.1)
        << "these tests need ORVAN_FIXED_DT between 0.0333333 and 0.1 (ctest sets 0.0333333)";
    useOutputSize(kWidth, kHeight);
  }

  void setParam(ffgl::FFUInt32 index, float value) {
    ASSERT_EQ(instance->setFloat(index, value), ffgl::FF_SUCCESS) << "parameter " << index;
  }

  // A new host framebuffer of that size, and FF_RESIZE to it when the size changes.
  void useOutputSize(std::uint32_t width, std::uint32_t height) {
    if (output && (output->width() != width || output->height() != height)) {
      ASSERT_EQ(instance->resize({0, 0, width, height}), ffgl::FF_SUCCESS);
    }
    std::string error;
    output = hosting::HostFramebuffer::create(width, height, error);
    ASSERT_NE(output, nullptr) << error;
  }

  // The next input pictures sit in textures of this allocation (0: the picture's size).
  void useInputAllocation(std::uint32_t hardwareWidth, std::uint32_t hardwareHeight) {
    inputHardwareWidth = hardwareWidth;
    inputHardwareHeight = hardwareHeight;
    input.reset();
  }

  // One frame as a host runs it, with `picture` as the input and the host's bar
  // phase set before it; the output as the plugin left it.
  hosting::Image frame(const hosting::Image& picture, float barPhase = 0.0f) {
    std::string error;
    if (!input || input->record().Width != picture.width || input->record().Height != picture.height) {
      input = hosting::InputTexture::create(picture, inputHardwareWidth, inputHardwareHeight, error);
    } else {
      input->upload(picture);
    }
    if (!input) {
      ADD_FAILURE() << error;
      return {};
    }
    const hosting::Transport transport{frames / 30.0, 120.0f, barPhase};
    ++frames;
    effectTime += static_cast<float>(step);
    const ffgl::FFResult result = session->renderFrame(*instance, input->record(), *output, transport);
    EXPECT_EQ(result, ffgl::FF_SUCCESS) << "frame " << frames - 1;
    return output->read();
  }

  // A new instance in place of the old one, as a host does when a clip is reloaded.
  void replaceInstance() {
    ASSERT_EQ(instance->deinstantiate(), ffgl::FF_SUCCESS);
    instance.reset();
    std::string error;
    instance = session->instantiate(output->width(), output->height(), error);
    ASSERT_NE(instance, nullptr) << error;
    effectTime = 0.0f;
  }

  double step = 0.0;
  float effectTime = 0.0f;  // the instance's running time after the last frame
  std::uint32_t frames = 0;
  std::uint32_t inputHardwareWidth = 0;
  std::uint32_t inputHardwareHeight = 0;
  std::unique_ptr<hosting::InputTexture> input;
  std::unique_ptr<hosting::HostFramebuffer> output;
};

}  // namespace testing_support
