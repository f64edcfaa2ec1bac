// Eight instances in one GL context, processed interleaved frame by frame, against
// each instance run alone; and the texts instances hand out, which must be their
// own. Needs ORVAN_FIXED_DT in the environment (ctest sets it), so that every run
// steps time identically.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/soak/in_process_host.h"
#include "tools/hosting/ffgl_values.h"

namespace {

using ffgl::FFInstanceID;

constexpr std::uint32_t kWidth = 64;
constexpr std::uint32_t kHeight = 36;
constexpr int kFrames = 12;
constexpr int kInstances = 8;
constexpr hosting::Rgba8 kBackground = {10, 20, 30, 255};
// Instance 4 has Freeze pressed at frame 6 and released at frame 7 by frame(), in both the alone
// and the interleaved runs, so its frozen frames must match too.
constexpr int kFreezingInstance = 4;
constexpr int kFreezeFrame = 6;

// A parameter given by name. It is turned into its index with soak::parameterIndex when an
// instance is made.
struct Setting {
  const char* name;
  float value;
};

// What each of the eight instances is set to; every row changes the picture.
const std::vector<Setting> kSettings[kInstances] = {
    {},
    {{"Look", 1}, {"Direction", 1}, {"Copies", 6}},
    {{"Look", 4}, {"Direction", 2}, {"Copies", 20}, {"Delay", 0.1f}, {"Order", 1}},
    {{"Capture", 1}, {"Background", 1}, {"Copies", 8}},
    {{"Float", 0.7f}, {"Blur Older", 0.5f}, {"Scale Step", -0.05f}, {"Fade", 0.3f}},
    {{"Quality", 0}, {"Background", 4}, {"Front Copy", 2}},
    {{"Look", 3}, {"Direction", 8}, {"Subject Key", 1}, {"Key Threshold", 0.4f}, {"Mix", 0.6f}},
    {{"Look", 9}, {"Spacing", 0.3f}, {"Capture", 2}, {"Tint Color", 0.2f}},
};

// Indexed by Look value. The text test sets Look to i on instance i and expects both its display
// text and element name i to read kLookNames[i].
const char* const kLookNames[kInstances] = {"Original",  "Heat Map",   "Ghost Fade",  "Neon Rainbow",
                                            "Mono",      "Cyber Blue", "Red Shadows", "Glow Outline"};

// An opaque block on a transparent ground, moving right by 3 pixels a frame.
hosting::Image picture(int frame) {
  hosting::Image image = hosting::Image::filled(kWidth, kHeight, {0, 0, 0, 0});
  for (std::uint32_t y = 10; y < 26; ++y) {
    // x runs from 4 + 3f to 13 + 3f, so at frame 11, the last of kFrames, the block spans 37 to
    // 46, inside the 64-pixel width. Rows 10 to 25 fit the 36-pixel height.
    for (std::uint32_t x = 0; x < 10; ++x) image.set(4 + 3 * frame + x, y, {180, 90, 30, 255});
  }
  return image;
}

class MultiInstanceTest : public testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps gtest from running the test body, so no test runs without a
    // fixed time step and a host.
    ASSERT_NE(std::getenv("ORVAN_FIXED_DT"), nullptr) << "run through ctest, which sets ORVAN_FIXED_DT";
    std::string error;
    host_ = soak::InProcessHost::create(kWidth, kHeight, error);
    ASSERT_TRUE(host_) << error;
  }

  FFInstanceID instantiate(int row) {
    // EXPECT rather than ASSERT, since ASSERT works only in functions returning void. A failed
    // lookup or write is recorded, and the loop carries on with the remaining settings.
    const FFInstanceID instance = host_->instantiate(kWidth, kHeight);
    EXPECT_TRUE(instance);
    for (const Setting& setting : kSettings[row]) {
      const int index = soak::parameterIndex(setting.name);
      EXPECT_GE(index, 0) << setting.name;
      EXPECT_TRUE(host_->setFloat(instance, index, setting.value)) << setting.name;
    }
    return instance;
  }

  // The host's calls around one frame of one instance, and the pixels it drew.
  hosting::Image frame(FFInstanceID instance, int row, int f) {
    // All instances share the one input texture, so frame f's picture is uploaded again before
    // every instance's frame.
    EXPECT_TRUE(host_->uploadInput(picture(f)));
    // The bar phase depends only on f, so the alone and interleaved runs give each frame the same
    // beat. At frame 7, 1.05 wraps to 0.05.
    EXPECT_TRUE(host_->setBeat(instance, 120.0f, std::fmod(0.15f * static_cast<float>(f), 1.0f)));
    // This is keyed on row and frame, not on the instance handle, so the freeze falls on the same
    // frames whichever run calls it.
    if (row == kFreezingInstance && (f == kFreezeFrame || f == kFreezeFrame + 1)) {
      EXPECT_TRUE(host_->setFloat(instance, soak::parameterIndex("Freeze"), f == kFreezeFrame ? 1.0f : 0.0f));
    }
    EXPECT_TRUE(host_->frame(instance, kBackground));
    // The host framebuffer is shared as well, so it is read back before any other instance draws
    // into it.
    return host_->readOutput();
  }

  const char* text(ffgl::FFUInt32 code, ffgl::FFMixed input, FFInstanceID instance) {
    // The pointer is the plugin's own storage, kept by the caller exactly as handed out; the text
    // test compares these pointers.
    return hosting::textOf(soak::callPlugMain(code, input, instance));
  }

  std::unique_ptr<soak::InProcessHost> host_;
};

TEST_F(MultiInstanceTest, EightInterleavedInstancesDrawWhatEachDrawsAlone) {
  std::vector<std::vector<hosting::Image>> alone(kInstances);
  // In the alone pass, each row lives for all kFrames frames and is ended before the next row is
  // made.
  for (int row = 0; row < kInstances; ++row) {
    const FFInstanceID instance = instantiate(row);
    for (int f = 0; f < kFrames; ++f) alone[row].push_back(frame(instance, row, f));
    EXPECT_TRUE(host_->deinstantiate(instance));
  }

  FFInstanceID instances[kInstances];
  // In the together pass, all eight instances exist before any frame. Each frame index then runs
  // rows 0 to 7 in turn, so each instance's frames are separated by seven others'.
  for (int row = 0; row < kInstances; ++row) instances[row] = instantiate(row);
  for (int f = 0; f < kFrames; ++f) {
    for (int row = 0; row < kInstances; ++row) {
      const hosting::Image together = frame(instances[row], row, f);
      // This is exact byte equality with no tolerance. It holds only because ORVAN_FIXED_DT steps
      // every run's time identically.
      EXPECT_EQ(together.pixels, alone[row][f].pixels) << "instance " << row << ", frame " << f;
    }
  }
  for (const FFInstanceID instance : instances) EXPECT_TRUE(host_->deinstantiate(instance));

  // The comparison means something only if the settings show: every instance's last
  // picture differs from the defaults' one, which itself is not the bare host background.
  const hosting::Image& defaults = alone[0][kFrames - 1];
  // Frame 11 of the default instance is compared with a picture of the host background alone.
  EXPECT_NE(defaults.pixels, hosting::Image::filled(kWidth, kHeight, kBackground).pixels);
  for (int row = 1; row < kInstances; ++row) {
    EXPECT_NE(alone[row][kFrames - 1].pixels, defaults.pixels) << "instance " << row << " looks like the defaults";
  }
}

TEST_F(MultiInstanceTest, TextsHandedOutBelongToEachInstanceAndStayValid) {
  // Indices are looked up by name, so the test does not depend on the plugin's parameter order.
  const int copies = soak::parameterIndex("Copies");
  const int look = soak::parameterIndex("Look");
  const int mix = soak::parameterIndex("Mix");
  ASSERT_GE(copies, 0);
  ASSERT_GE(look, 0);
  ASSERT_GE(mix, 0);

  FFInstanceID instances[kInstances];
  const char* copiesDisplay[kInstances];
  const char* lookDisplay[kInstances];
  const char* copiesName[kInstances];
  const char* elementName[kInstances];
  for (int i = 0; i < kInstances; ++i) {
    instances[i] = host_->instantiate(kWidth, kHeight);
    ASSERT_TRUE(instances[i]);
    // Copies is set to 2 + 3i, from 2 on instance 0 up to 23 on instance 7, so every instance's
    // display text differs.
    ASSERT_TRUE(host_->setFloat(instances[i], copies, static_cast<float>(2 + 3 * i)));
    ASSERT_TRUE(host_->setFloat(instances[i], look, static_cast<float>(i)));
    copiesDisplay[i] = text(ffgl::FF_GET_PARAMETER_DISPLAY, hosting::mixedUInt(copies), instances[i]);
    lookDisplay[i] = text(ffgl::FF_GET_PARAMETER_DISPLAY, hosting::mixedUInt(look), instances[i]);
    copiesName[i] = text(ffgl::FF_GET_PARAMETER_NAME, hosting::mixedUInt(copies), instances[i]);
    // Asks for the name of element i of Look, which for instance i is also the Look it is set to.
    const ffgl::GetParameterElementNameStruct element{static_cast<ffgl::FFUInt32>(look),
                                                      static_cast<ffgl::FFUInt32>(i)};
    elementName[i] = text(ffgl::FF_GET_PARAMETER_ELEMENT_NAME, hosting::mixedPointer(&element), instances[i]);
    ASSERT_TRUE(copiesDisplay[i] && lookDisplay[i] && copiesName[i] && elementName[i]) << "instance " << i;
  }
  // A null instance asks the plugin itself rather than any instance.
  const char* prototypeName = text(ffgl::FF_GET_PARAMETER_NAME, hosting::mixedUInt(copies), nullptr);

  for (int i = 0; i < kInstances; ++i) {
    // These compare pointers, not strings. Every instance must hand out storage of its own, apart
    // from the prototype's and every other instance's, even where the texts read the same, as the
    // names do.
    EXPECT_NE(copiesName[i], prototypeName) << "instance " << i;
    for (int j = 0; j < i; ++j) {
      EXPECT_NE(copiesDisplay[i], copiesDisplay[j]) << i << " and " << j;
      EXPECT_NE(lookDisplay[i], lookDisplay[j]) << i << " and " << j;
      EXPECT_NE(copiesName[i], copiesName[j]) << i << " and " << j;
    }
  }

  // Other instances' frames, writes, display queries and an instance's end touch none
  // of the texts already handed out.
  for (int i = 0; i < kInstances; ++i) {
    // Row 0 is used so that frame() presses no Freeze.
    frame(instances[i], 0, 0);
    ASSERT_TRUE(host_->setFloat(instances[i], mix, 0.5f));
    ASSERT_TRUE(text(ffgl::FF_GET_PARAMETER_DISPLAY, hosting::mixedUInt(mix), instances[i]));
  }
  // Instance 0's texts are left out from here on; the checks below start at 1 and confirm that its
  // end left the other seven instances' texts as they were.
  ASSERT_TRUE(host_->deinstantiate(instances[0]));
  for (int i = 1; i < kInstances; ++i) {
    // Copies is displayed with two decimals: instance 1, set to 5, must read "5.00", and instance
    // 7 must read "23.00".
    EXPECT_STREQ(copiesDisplay[i], (std::to_string(2 + 3 * i) + ".00").c_str()) << "instance " << i;
    EXPECT_STREQ(lookDisplay[i], kLookNames[i]) << "instance " << i;
    EXPECT_STREQ(copiesName[i], "Copies") << "instance " << i;
    EXPECT_STREQ(elementName[i], kLookNames[i]) << "instance " << i;
  }
  for (int i = 1; i < kInstances; ++i) EXPECT_TRUE(host_->deinstantiate(instances[i]));
}

}  // namespace
