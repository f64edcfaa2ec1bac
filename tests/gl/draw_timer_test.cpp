// A timer attached to an instance (what ffgl-host bench does to time the plugin's
// draws inside its frames) is told of every draw the frame makes, under the pass's
// name, one draw at a time; without one the frame runs as it does for a host.
#include "fx/gl/draw_timer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "effects/cloneweave/cloneweave.h"
#include "tests/gl/gl_test_helpers.h"
#include "tools/hosting/host_framebuffer.h"
#include "tools/hosting/image.h"
#include "tools/hosting/input_texture.h"

namespace {

constexpr std::uint32_t kWidth = 160;
constexpr std::uint32_t kHeight = 90;
constexpr ffgl::FFUInt32 kFrontCopy = 4;
constexpr ffgl::FFUInt32 kFreeze = 19;

// Records the names, and whether a bracket was opened twice or closed unopened.
class RecordingTimer final : public fx::DrawTimer {
 public:
  void beginDraw(const char* label) override {
    if (open) nested = true;
    open = true;
    labels.emplace_back(label);
  }
  void endDraw() override {
    if (!open) nested = true;
    open = false;
  }

  std::vector<std::string> labels;
  bool open = false;
  bool nested = false;
};

class DrawTimerTest : public gl_test::GlTest {
 protected:
  void SetUp() override {
    GlTest::SetUp();
    if (HasFatalFailure()) return;
    std::string error;
    input = hosting::InputTexture::create(hosting::Image::filled(kWidth, kHeight, {200, 120, 40, 255}), 0, 0, error);
    ASSERT_NE(input, nullptr) << error;
    output = hosting::HostFramebuffer::create(kWidth, kHeight, error);
    ASSERT_NE(output, nullptr) << error;
    effect = std::make_unique<cloneweave::Cloneweave>();
    for (ffgl::FFUInt32 i = 0; i < effect->GetNumParams(); ++i) {
      ASSERT_EQ(effect->SetFloatParameter(i, effect->GetParamInfo(i)->defaultValue), ffgl::FF_SUCCESS);
    }
    ASSERT_EQ(effect->InitGL(ffgl::FFGLViewportStruct{0, 0, kWidth, kHeight}), ffgl::FF_SUCCESS);
  }

  void TearDown() override {
    if (effect) effect->DeInitGL();
    input.reset();
    output.reset();
    GlTest::TearDown();
  }

  ffgl::FFResult frame() {
    output->bind();
    ffgl::FFGLTextureStruct texture = input->record();
    ffgl::FFGLTextureStruct* textures[] = {&texture};
    const ffgl::ProcessOpenGLStruct record{1, textures, output->name()};
    return effect->ProcessOpenGL(&record);
  }

  // The labels of one frame, and none left open or nested.
  std::vector<std::string> timedFrame(RecordingTimer& timer) {
    timer.labels.clear();
    EXPECT_EQ(frame(), ffgl::FF_SUCCESS);
    EXPECT_FALSE(timer.open);
    EXPECT_FALSE(timer.nested);
    return timer.labels;
  }

  std::unique_ptr<hosting::InputTexture> input;
  std::unique_ptr<hosting::HostFramebuffer> output;
  std::unique_ptr<cloneweave::Cloneweave> effect;
};

TEST_F(DrawTimerTest, SeesEveryDrawOfAFrameUnderItsPassName) {
  RecordingTimer timer;
  effect->SetDrawTimer(&timer);
  // The first frame always captures, and after a build first draws each capture,
  // trail and final program once. The opaque input in front keyed by its
  // alpha: the copy mask first reduces it to opaque blocks.
  std::vector<std::string> first(cloneweave::kCapturePrograms, "capture warm-up");
  first.insert(first.end(), {"capture", "occupancy tiles", "occupancy spread", "copy mask opaque blocks", "copy mask"});
  first.insert(first.end(), cloneweave::kTrailPrograms, "trail warm-up");
  first.insert(first.end(), {"trail clear", "trail"});
  first.insert(first.end(), cloneweave::kFinalPrograms, "final warm-up");
  first.push_back("final (live front)");
  EXPECT_EQ(timedFrame(timer), first);
  // Frozen with a frame held: no capture, whatever the clock says.
  ASSERT_EQ(effect->SetFloatParameter(kFreeze, 1.0f), ffgl::FF_SUCCESS);
  ASSERT_EQ(effect->SetFloatParameter(kFrontCopy, 2.0f), ffgl::FF_SUCCESS);
  EXPECT_EQ(timedFrame(timer), (std::vector<std::string>{"copy mask", "trail clear", "trail", "final (hidden front)"}));

  effect->SetDrawTimer(nullptr);
  EXPECT_EQ(timedFrame(timer), std::vector<std::string>{});
}

}  // namespace
