/*
 * Drives an effect through a host's calls (InitGL, one ProcessOpenGL per frame, SetTime and
 * SetBeatInfo, DeInitGL) and checks what it accepts, records and leaves behind. RecordingEffect
 * keeps one FrameContext per accepted frame and counts its set-up and release calls, so each test
 * reads those after the calls. The fixture builds a host framebuffer with colour and
 * depth-stencil, a small input texture and a ProcessOpenGLStruct pointing at them; tests spoil or
 * vary that record. Frames are accepted only between a successful InitGL and DeInitGL, and the
 * counter and clock advance only on accepted frames, across a tear-down and new set-up too.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>
#include <vector>

#include "fx/gl/gl_procs.h"
#include "tests/gl/gl_test_helpers.h"
#include "tests/support/recording_effect.h"

namespace fx {
namespace {

using ffgl::FF_FAIL;
using ffgl::FF_SUCCESS;
using gl_test::integerState;
using testing_support::RecordingEffect;

// Size of the host's colour target, of the viewport given to InitGL by default and of the GL
// viewport set in SetUp.
constexpr GLsizei kWidth = 160;
constexpr GLsizei kHeight = 90;

// The step the first frame of an instance gets in this process: ORVAN_FIXED_DT is
// read once per process, so a run with it set sees the fixed step instead of 1/60.
double expectedFirstStep() {
  const char* text = std::getenv("ORVAN_FIXED_DT");
  // -1 stands for unset, so the positive check below rejects it together with zero, negative
  // values and text atof reads as 0.
  const double fixed = text ? std::atof(text) : -1.0;
  // A fixed step is capped at 0.1: 0.25 gives 0.1, 0.02 stays 0.02; with no usable value the step
  // is 1/60.
  if (fixed > 0.0) return fixed > 0.1 ? 0.1 : fixed;
  return 1.0 / 60.0;
}

// The whole viewport (x, y, width, height) as one array, so a test compares all four at once.
std::array<GLint, 4> viewportState() {
  std::array<GLint, 4> viewport{};
  glGetIntegerv(GL_VIEWPORT, viewport.data());
  return viewport;
}

// A host's side of a frame: its framebuffer with a colour texture of kWidth x
// kHeight and a depth-stencil attachment, and an input texture it hands over.
class FrameFlowTest : public gl_test::GlTest {
 protected:
  void SetUp() override {
    GlTest::SetUp();
    glGenTextures(1, &hostColor);
    glBindTexture(GL_TEXTURE_2D, hostColor);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kWidth, kHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // The depth-stencil attachment lets the last test leave depth and stencil tests on against a
    // target that really has those buffers.
    glGenTextures(1, &hostDepthStencil);
    glBindTexture(GL_TEXTURE_2D, hostDepthStencil);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH24_STENCIL8, kWidth, kHeight, 0, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8,
                 nullptr);
    glGenTextures(1, &input);
    glBindTexture(GL_TEXTURE_2D, input);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    glProcs.glGenFramebuffers(1, &hostFramebuffer);
    glProcs.glBindFramebuffer(GL_FRAMEBUFFER, hostFramebuffer);
    glProcs.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, hostColor, 0);
    glProcs.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, hostDepthStencil, 0);
    // Stops here on an incomplete framebuffer, so later failures come from the effect and not from
    // the host's set-up.
    ASSERT_EQ(glProcs.glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    glViewport(0, 0, kWidth, kHeight);

    // The record claims a kWidth x kHeight picture in a texture of the same size, so maxU and maxV
    // are 1, though the handle is the 4x4 input texture.
    texture = ffgl::FFGLTextureStruct{kWidth, kHeight, kWidth, kHeight, input};
    textures[0] = &texture;
    // One input texture plus the host's framebuffer, the binding the effect is expected to restore
    // after its own.
    record = ffgl::ProcessOpenGLStruct{1, textures, hostFramebuffer};
  }

  // The default framebuffer is bound again before the host's framebuffer is deleted.
  void TearDown() override {
    glProcs.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glProcs.glDeleteFramebuffers(1, &hostFramebuffer);
    glDeleteTextures(1, &hostColor);
    glDeleteTextures(1, &hostDepthStencil);
    glDeleteTextures(1, &input);
    GlTest::TearDown();
  }

  static ffgl::FFGLViewportStruct hostViewport(GLsizei width = kWidth, GLsizei height = kHeight) {
    return ffgl::FFGLViewportStruct{0, 0, static_cast<ffgl::FFUInt32>(width), static_cast<ffgl::FFUInt32>(height)};
  }

  GLuint hostColor = 0;
  GLuint hostDepthStencil = 0;
  GLuint input = 0;
  GLuint hostFramebuffer = 0;
  ffgl::FFGLTextureStruct texture{};
  // The record points at this array, which points at `texture`; changing `texture` changes what
  // the next ProcessOpenGL sees.
  ffgl::FFGLTextureStruct* textures[1] = {nullptr};
  ffgl::ProcessOpenGLStruct record{};
};

TEST_F(FrameFlowTest, RefusesFramesItCannotProcess) {
  RecordingEffect effect;
  // Refused because InitGL has not run yet.
  EXPECT_EQ(effect.ProcessOpenGL(&record), FF_FAIL) << "before InitGL";
  ASSERT_EQ(effect.InitGL(hostViewport()), FF_SUCCESS);

  // Kept outside the table so the "null first texture" case can point the record's array at it by
  // reference.
  ffgl::FFGLTextureStruct* noTexture[1] = {nullptr};
  const struct {
    const char* name;
    std::function<void(ffgl::ProcessOpenGLStruct&, ffgl::FFGLTextureStruct&)> spoil;
    bool nullRecord;
  } cases[] = {
      {"null record", [](auto&, auto&) {}, true},
      {"no input textures", [](auto& r, auto&) { r.numInputTextures = 0; }, false},
      {"null texture array", [](auto& r, auto&) { r.inputTextures = nullptr; }, false},
      {"null first texture", [&](auto& r, auto&) { r.inputTextures = noTexture; }, false},
      {"texture name 0", [](auto&, auto& t) { t.Handle = 0; }, false},
      {"width 0", [](auto&, auto& t) { t.Width = 0; }, false},
      {"height 0", [](auto&, auto& t) { t.Height = 0; }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Copies, with their own texture array, so spoiling a case never touches the fixture's record,
    // which the good frame below still needs.
    ffgl::ProcessOpenGLStruct spoiled = record;
    ffgl::FFGLTextureStruct spoiledTexture = texture;
    ffgl::FFGLTextureStruct* spoiledTextures[1] = {&spoiledTexture};
    spoiled.inputTextures = spoiledTextures;
    c.spoil(spoiled, spoiledTexture);
    // A distinctive binding and viewport, so any change a refused call makes shows in the two
    // checks after it.
    glProcs.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(1, 2, 3, 4);
    EXPECT_EQ(effect.ProcessOpenGL(c.nullRecord ? nullptr : &spoiled), FF_FAIL);
    EXPECT_EQ(integerState(GL_FRAMEBUFFER_BINDING), 0);
    EXPECT_EQ(viewportState(), (std::array<GLint, 4>{1, 2, 3, 4}));
  }
  // No refused frame was recorded.
  EXPECT_TRUE(effect.frames.empty());

  // The refused frames advanced neither the counter nor the clock.
  EXPECT_EQ(effect.ProcessOpenGL(&record), FF_SUCCESS);
  ASSERT_EQ(effect.frames.size(), 1u);
  EXPECT_EQ(effect.frames[0].frameIndex, 0u);
  // A first accepted frame with index 0 and the first step shows the refused calls advanced
  // nothing.
  EXPECT_FLOAT_EQ(effect.frames[0].deltaTime, static_cast<float>(expectedFirstStep()));
  EXPECT_DOUBLE_EQ(effect.frames[0].time, expectedFirstStep());

  EXPECT_EQ(effect.DeInitGL(), FF_SUCCESS);
  // After DeInitGL frames are refused again and nothing more is recorded.
  EXPECT_EQ(effect.ProcessOpenGL(&record), FF_FAIL) << "after DeInitGL";
  EXPECT_EQ(effect.frames.size(), 1u);
}

// maxU and maxV are picture size over hardware size (640/1024 = 0.625, 360/512 = 0.703125), or 1
// with no hardware size. The output size is the InitGL viewport's, even above the input's, but a
// zero viewport side takes the input's: 0 x 1080 over 1280 x 720 gives 1280 x 1080.
TEST_F(FrameFlowTest, FrameContextFromTheRecordAndViewport) {
  const struct {
    const char* name;
    ffgl::FFGLTextureStruct texture;  // Handle filled in
    ffgl::FFGLViewportStruct viewport;
    float maxU, maxV;
    ffgl::FFUInt32 outputWidth, outputHeight;
  } cases[] = {
      {"picture in a larger texture", {640, 360, 1024, 512, 0}, {0, 0, 640, 360}, 0.625f, 0.703125f, 640, 360},
      {"no hardware size", {640, 360, 0, 0, 0}, {0, 0, 640, 360}, 1.0f, 1.0f, 640, 360},
      {"viewport larger than input", {1280, 720, 1280, 720, 0}, {0, 0, 1920, 1080}, 1.0f, 1.0f, 1920, 1080},
      {"viewport width 0", {1280, 720, 1280, 720, 0}, {0, 0, 0, 1080}, 1.0f, 1.0f, 1280, 1080},
      {"viewport height 0", {1280, 720, 1280, 720, 0}, {0, 0, 1920, 0}, 1.0f, 1.0f, 1920, 720},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingEffect effect;
    ASSERT_EQ(effect.InitGL(c.viewport), FF_SUCCESS);
    texture = c.texture;
    // `texture` is what the record points at; only the handle is forced to the real input.
    texture.Handle = input;
    // The GL viewport differs from most InitGL viewports, so the check after the frame shows it
    // was put back rather than left at the effect's size.
    glViewport(0, 0, kWidth, kHeight);
    ASSERT_EQ(effect.ProcessOpenGL(&record), FF_SUCCESS);
    ASSERT_EQ(effect.frames.size(), 1u);
    const FrameContext& frame = effect.frames[0];
    EXPECT_EQ(frame.inputTexture, input);
    EXPECT_EQ(frame.maxU, c.maxU);
    EXPECT_EQ(frame.maxV, c.maxV);
    EXPECT_EQ(frame.inputWidth, c.texture.Width);
    EXPECT_EQ(frame.inputHeight, c.texture.Height);
    EXPECT_EQ(frame.outputWidth, c.outputWidth);
    EXPECT_EQ(frame.outputHeight, c.outputHeight);
    EXPECT_EQ(viewportState(), (std::array<GLint, 4>{0, 0, kWidth, kHeight}));
    // Each case uses a fresh effect, so its frame is always frames[0].
    effect.DeInitGL();
  }
}

TEST_F(FrameFlowTest, ClockTempoAndCounterAcrossFrames) {
  const double firstStep = expectedFirstStep();
  RecordingEffect effect;
  ASSERT_EQ(effect.InitGL(hostViewport()), FF_SUCCESS);
  ASSERT_EQ(effect.ProcessOpenGL(&record), FF_SUCCESS);
  // Host time and tempo are set between the first and second frames.
  EXPECT_EQ(effect.SetTime(1000.0), FF_SUCCESS);
  effect.SetBeatInfo(130.0f, 0.0f);
  ASSERT_EQ(effect.ProcessOpenGL(&record), FF_SUCCESS);
  // Clock, tempo and counter outlive a GL tear-down and a new set-up.
  ASSERT_EQ(effect.DeInitGL(), FF_SUCCESS);
  ASSERT_EQ(effect.InitGL(hostViewport()), FF_SUCCESS);
  ASSERT_EQ(effect.ProcessOpenGL(&record), FF_SUCCESS);
  // Frame three comes after a DeInitGL and InitGL, so its index 2 shows the counter survived.
  ASSERT_EQ(effect.frames.size(), 3u);

  const FrameContext& first = effect.frames[0];
  EXPECT_EQ(first.frameIndex, 0u);
  EXPECT_FLOAT_EQ(first.deltaTime, static_cast<float>(firstStep));
  EXPECT_DOUBLE_EQ(first.time, firstStep);
  // 120 BPM is the tempo before any SetBeatInfo; at a 1/60 step the beat is 120 * (1/60) / 60 =
  // 1/30.
  EXPECT_EQ(first.bpm, 120.0f);
  EXPECT_DOUBLE_EQ(first.beat, 120.0 * firstStep / 60.0);
  EXPECT_FALSE(first.beatEdge);
  EXPECT_FALSE(first.barEdge);

  double time = first.time;
  // Later frames run at 130 BPM with steps in [0, 0.1], and each time is the running sum of the
  // steps, within 1e-6.
  for (std::uint32_t i = 1; i < 3; ++i) {
    SCOPED_TRACE(i);
    const FrameContext& frame = effect.frames[i];
    EXPECT_EQ(frame.frameIndex, i);
    EXPECT_EQ(frame.bpm, 130.0f);
    EXPECT_GE(frame.deltaTime, 0.0f);
    EXPECT_LE(frame.deltaTime, 0.1f);
    time += frame.deltaTime;
    EXPECT_NEAR(frame.time, time, 1e-6);
  }
  effect.DeInitGL();
}

// A set-up that fails releases once at InitGL: the vertex array made before the effect's own
// set-up is deleted, frames are refused, and DeInitGL adds no second release.
TEST_F(FrameFlowTest, FailedEffectSetUpIsReleasedOnce) {
  RecordingEffect effect;
  effect.failInit = true;
  EXPECT_EQ(effect.InitGL(hostViewport()), FF_FAIL);
  EXPECT_EQ(effect.initCalls, 1);
  EXPECT_EQ(effect.releaseCalls, 1);
  ASSERT_NE(effect.vertexArrayAtInit, 0u) << "the vertex array exists before the effect's set-up";
  EXPECT_EQ(effect.drawState.vertexArray(), 0u);
  EXPECT_FALSE(gl_test::isLiveName("glIsVertexArray", effect.vertexArrayAtInit));
  EXPECT_EQ(effect.ProcessOpenGL(&record), FF_FAIL);

  EXPECT_EQ(effect.DeInitGL(), FF_SUCCESS);
  EXPECT_EQ(effect.releaseCalls, 1);
  EXPECT_TRUE(effect.frames.empty());
}

// DeInitGL succeeds with no release on an effect never set up, and twice in a row releases once
// and deletes the fill program.
TEST_F(FrameFlowTest, DeInitGLIsSafeToRepeat) {
  RecordingEffect neverSetUp;
  EXPECT_EQ(neverSetUp.DeInitGL(), FF_SUCCESS);
  EXPECT_EQ(neverSetUp.releaseCalls, 0);

  RecordingEffect effect;
  ASSERT_EQ(effect.InitGL(hostViewport()), FF_SUCCESS);
  const GLuint program = effect.fillProgram;
  EXPECT_EQ(effect.DeInitGL(), FF_SUCCESS);
  EXPECT_EQ(effect.DeInitGL(), FF_SUCCESS);
  EXPECT_EQ(effect.initCalls, 1);
  EXPECT_EQ(effect.releaseCalls, 1);
  EXPECT_EQ(effect.drawState.vertexArray(), 0u);
  EXPECT_FALSE(gl_test::isLiveName("glIsProgram", program));
}

// The effect binds its own 8x4 framebuffer, textures on units 0 and 1, an array buffer, and leaves
// blending on.
TEST_F(FrameFlowTest, HostBindingsAndViewportComeBackAfterTheEffectsOwn) {
  GLuint ownColor = 0, ownFramebuffer = 0, buffer = 0, arrayTexture = 0;
  glGenTextures(1, &ownColor);
  glBindTexture(GL_TEXTURE_2D, ownColor);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 8, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glBindTexture(GL_TEXTURE_2D, 0);
  glProcs.glGenFramebuffers(1, &ownFramebuffer);
  glProcs.glBindFramebuffer(GL_FRAMEBUFFER, ownFramebuffer);
  glProcs.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, ownColor, 0);
  glGenTextures(1, &arrayTexture);
  glBindTexture(GL_TEXTURE_2D_ARRAY, arrayTexture);
  glProcs.glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_RGBA8, 2, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glBindTexture(GL_TEXTURE_2D_ARRAY, 0);
  glProcs.glGenBuffers(1, &buffer);

  RecordingEffect effect;
  ASSERT_EQ(effect.InitGL(hostViewport()), FF_SUCCESS);
  effect.actions.target = ownFramebuffer;
  effect.actions.targetWidth = 8;
  effect.actions.targetHeight = 4;
  effect.actions.fillTarget = true;
  effect.actions.fillColor[0] = 1.0f;
  effect.actions.fillColor[3] = 1.0f;
  effect.actions.texture2D = input;
  effect.actions.textureArray = arrayTexture;
  effect.actions.arrayBuffer = buffer;
  effect.actions.leaveBlendOn = true;

  glProcs.glBindFramebuffer(GL_FRAMEBUFFER, hostFramebuffer);
  // An off-origin host viewport, unlike the one given to InitGL, so it must be put back as the
  // host left it.
  glViewport(3, 4, 150, 80);
  ASSERT_EQ(effect.ProcessOpenGL(&record), FF_SUCCESS);

  EXPECT_EQ(integerState(GL_FRAMEBUFFER_BINDING), static_cast<GLint>(hostFramebuffer));
  EXPECT_EQ(viewportState(), (std::array<GLint, 4>{3, 4, 150, 80}));
  // Past the framebuffer and viewport, state returns to GL defaults: no program, unit 0, no vertex
  // array or buffer, blending off with add, ONE and ZERO.
  EXPECT_EQ(integerState(GL_CURRENT_PROGRAM), 0);
  EXPECT_EQ(integerState(GL_ACTIVE_TEXTURE), GL_TEXTURE0);
  EXPECT_EQ(integerState(GL_VERTEX_ARRAY_BINDING), 0);
  EXPECT_EQ(integerState(GL_ARRAY_BUFFER_BINDING), 0);
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
  EXPECT_EQ(integerState(GL_BLEND_EQUATION_RGB), GL_FUNC_ADD);
  EXPECT_EQ(integerState(GL_BLEND_SRC_RGB), GL_ONE);
  EXPECT_EQ(integerState(GL_BLEND_DST_RGB), GL_ZERO);
  // Unit 1 first, so the active unit ends at unit 0 as before.
  for (GLenum unit : {GL_TEXTURE1, GL_TEXTURE0}) {
    glProcs.glActiveTexture(unit);
    EXPECT_EQ(integerState(GL_TEXTURE_BINDING_2D), 0) << unit - GL_TEXTURE0;
    EXPECT_EQ(integerState(GL_TEXTURE_BINDING_2D_ARRAY), 0) << unit - GL_TEXTURE0;
  }

  // The effect's draw went to its own target, over all of it.
  const std::vector<GLubyte> own = gl_test::readTexels<GLubyte>(GL_TEXTURE_2D, ownColor);
  // Every texel red shows the draw covered the whole 8x4 target, not the host's 150x80 viewport.
  for (std::size_t i = 0; i < own.size(); i += 4) {
    ASSERT_EQ((std::array<GLubyte, 4>{own[i], own[i + 1], own[i + 2], own[i + 3]}),
              (std::array<GLubyte, 4>{255, 0, 0, 255}))
        << "texel " << i / 4;
  }

  effect.DeInitGL();
  glProcs.glDeleteBuffers(1, &buffer);
  glProcs.glDeleteFramebuffers(1, &ownFramebuffer);
  glDeleteTextures(1, &ownColor);
  glDeleteTextures(1, &arrayTexture);
}

// A host that leaves blending, scissor, depth, stencil and culling on, each set to
// reject the effect's draw, and only red and blue writable.
TEST_F(FrameFlowTest, EffectDrawsWholeTargetWhateverTheHostLeftOn) {
  // The colour clear would add under ONE,ONE blending, depth 0 with LESS fails every fragment, the
  // stencil test never passes, culling both faces drops every triangle, and the scissor keeps 8x8.
  const GLfloat grey[4] = {0.5f, 0.5f, 0.5f, 0.5f};
  const GLfloat nearest = 0.0f;
  glProcs.glClearBufferfv(GL_COLOR, 0, grey);
  glProcs.glClearBufferfv(GL_DEPTH, 0, &nearest);
  glClearStencil(0);
  glClear(GL_STENCIL_BUFFER_BIT);
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE);
  glEnable(GL_SCISSOR_TEST);
  glScissor(0, 0, 8, 8);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glEnable(GL_STENCIL_TEST);
  glStencilFunc(GL_NEVER, 0, 0xFF);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_FRONT_AND_BACK);
  glColorMask(GL_TRUE, GL_FALSE, GL_TRUE, GL_FALSE);

  RecordingEffect effect;
  ASSERT_EQ(effect.InitGL(hostViewport()), FF_SUCCESS);
  effect.actions.fillHost = true;
  // Fill values are exact 8-bit steps, so the read-back compares bytes for equality: 51/255 reads
  // as 51.
  const GLfloat fill[4] = {51.0f / 255.0f, 102.0f / 255.0f, 153.0f / 255.0f, 1.0f};
  std::copy(fill, fill + 4, effect.actions.fillColor);
  ASSERT_EQ(effect.ProcessOpenGL(&record), FF_SUCCESS);

  // The host's enables, colour mask and scissor box come back, while blending is off after the
  // frame.
  EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
  EXPECT_TRUE(glIsEnabled(GL_STENCIL_TEST));
  EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
  std::array<GLboolean, 4> mask{};
  glGetBooleanv(GL_COLOR_WRITEMASK, mask.data());
  EXPECT_EQ(mask, (std::array<GLboolean, 4>{GL_TRUE, GL_FALSE, GL_TRUE, GL_FALSE}));
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
  std::array<GLint, 4> scissor{};
  glGetIntegerv(GL_SCISSOR_BOX, scissor.data());
  EXPECT_EQ(scissor, (std::array<GLint, 4>{0, 0, 8, 8}));

  // Defaults again before the read-back.
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_STENCIL_TEST);
  glDisable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glStencilFunc(GL_ALWAYS, 0, 0xFF);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);

  const std::vector<GLubyte> host = gl_test::readTexels<GLubyte>(GL_TEXTURE_2D, hostColor);
  ASSERT_EQ(host.size(), static_cast<std::size_t>(kWidth * kHeight * 4));
  int wrong = 0;
  for (std::size_t i = 0; i < host.size(); i += 4) {
    const std::array<GLubyte, 4> texel{host[i], host[i + 1], host[i + 2], host[i + 3]};
    if (texel != std::array<GLubyte, 4>{51, 102, 153, 255}) {
      // Counts every wrong texel but reports only the first, keeping the output short.
      if (wrong++ == 0) {
        ADD_FAILURE() << "texel " << i / 4 << ": " << int(texel[0]) << " " << int(texel[1]) << " " << int(texel[2])
                      << " " << int(texel[3]);
      }
    }
  }
  EXPECT_EQ(wrong, 0);
  effect.DeInitGL();
}

}  // namespace
}  // namespace fx
