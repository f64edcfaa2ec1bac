/*
 * Tests DrawState, which a frame uses to draw with its own vertex array, sampler, textures and
 * framebuffers over a host's GL state and then hand that state back. Each test sets up host state
 * with raw GL calls, runs beginFrame with the host framebuffer, makes some binds, calls restore,
 * and queries GL for what DrawState left behind. The fixture owns the textures and framebuffers
 * the frames bind. createObjects makes DrawState's own vertex array and sampler, and
 * releaseObjects in TearDown frees them. The order every test keeps is beginFrame, then binds,
 * then restore.
 */
#include "fx/gl/draw_state.h"

#include <gtest/gtest.h>

#include <array>

#include "fx/gl/gl_procs.h"
#include "tests/gl/gl_test_helpers.h"
#include "tests/support/recording_effect.h"

namespace fx {
namespace {

using gl_test::integerState;

class DrawStateTest : public gl_test::GlTest {
 protected:
  // Both textures get storage but no data, since only their bindings are ever checked, and each is
  // unbound again so unit 0 starts every test with zero bindings.
  void SetUp() override {
    GlTest::SetUp();
    glGenTextures(1, &texture2D);
    glBindTexture(GL_TEXTURE_2D, texture2D);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenTextures(1, &textureArray);
    glBindTexture(GL_TEXTURE_2D_ARRAY, textureArray);
    glProcs.glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_RGBA8, 4, 4, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D_ARRAY, 0);
    // Names only, with no attachments: the tests check which framebuffer is bound and never draw
    // into these.
    glProcs.glGenFramebuffers(1, &hostFramebuffer);
    glProcs.glGenFramebuffers(1, &otherFramebuffer);
  }

  void TearDown() override {
    // Runs even in tests that never called createObjects; the last test shows that a release with
    // nothing created leaves the names at zero.
    drawState.releaseObjects();
    glProcs.glDeleteFramebuffers(1, &hostFramebuffer);
    glProcs.glDeleteFramebuffers(1, &otherFramebuffer);
    glDeleteTextures(1, &texture2D);
    glDeleteTextures(1, &textureArray);
    GlTest::TearDown();
  }

  // Makes `unit` the active unit as a side effect, so any check of GL_ACTIVE_TEXTURE has to come
  // before the first call.
  GLint binding(GLenum unit, GLenum name) {
    glProcs.glActiveTexture(unit);
    return integerState(name);
  }

  DrawState drawState;
  GLuint texture2D = 0;
  GLuint textureArray = 0;
  GLuint hostFramebuffer = 0;
  GLuint otherFramebuffer = 0;
};

// The frame binds an array texture and then a 2D texture on unit 0, and a 2D texture on unit 1.
// restore must put back the host's 2D textures, clear the array binding the host never had on unit
// 0, return unit 0 to no sampler and unit 1 to the host's sampler, leave unit 2 alone and make
// unit 3 active again.
TEST_F(DrawStateTest, RestorePutsBackTheHostBindingsOfTheUnitsTheFrameUsed) {
  ASSERT_TRUE(drawState.createObjects());
  GLuint hostSampler = 0;
  glProcs.glGenSamplers(1, &hostSampler);
  GLuint hostTextures[3] = {};
  glGenTextures(3, hostTextures);
  // The host's units: its own textures and sampler, unit 2 (untouched) bound too, unit 3 active.
  glProcs.glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, hostTextures[0]);
  glProcs.glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, hostTextures[1]);
  glProcs.glBindSampler(1, hostSampler);
  glProcs.glActiveTexture(GL_TEXTURE2);
  glBindTexture(GL_TEXTURE_2D, hostTextures[2]);
  // Unit 3 is left active, not the last unit bound, so restore is seen to restore the active unit
  // itself rather than just stopping on unit 1.
  glProcs.glActiveTexture(GL_TEXTURE3);

  drawState.beginFrame(hostFramebuffer);
  drawState.bindTexture(0, textureArray, GL_TEXTURE_2D_ARRAY);
  drawState.bindTexture(0, texture2D, GL_TEXTURE_2D);
  drawState.bindTexture(1, texture2D, GL_TEXTURE_2D);
  // During the frame the last unit bound stays active and DrawState's own sampler is bound on it,
  // which is the state restore has to undo.
  ASSERT_EQ(integerState(GL_ACTIVE_TEXTURE), GL_TEXTURE1);
  ASSERT_EQ(integerState(GL_TEXTURE_BINDING_2D), static_cast<GLint>(texture2D));
  ASSERT_EQ(integerState(GL_SAMPLER_BINDING), static_cast<GLint>(drawState.sampler()));
  drawState.restore();

  EXPECT_EQ(integerState(GL_ACTIVE_TEXTURE), GL_TEXTURE3);
  EXPECT_EQ(binding(GL_TEXTURE0, GL_TEXTURE_BINDING_2D), static_cast<GLint>(hostTextures[0]));
  EXPECT_EQ(binding(GL_TEXTURE0, GL_TEXTURE_BINDING_2D_ARRAY), 0);
  EXPECT_EQ(binding(GL_TEXTURE0, GL_SAMPLER_BINDING), 0);
  EXPECT_EQ(binding(GL_TEXTURE1, GL_TEXTURE_BINDING_2D), static_cast<GLint>(hostTextures[1]));
  EXPECT_EQ(binding(GL_TEXTURE1, GL_SAMPLER_BINDING), static_cast<GLint>(hostSampler));
  EXPECT_EQ(binding(GL_TEXTURE2, GL_TEXTURE_BINDING_2D), static_cast<GLint>(hostTextures[2]));

  // The host's textures and sampler are unbound before they are deleted, so every unit ends at
  // zero for later tests.
  for (GLenum unit : {GL_TEXTURE2, GL_TEXTURE1, GL_TEXTURE0}) {
    glProcs.glActiveTexture(unit);
    glBindTexture(GL_TEXTURE_2D, 0);
  }
  glProcs.glBindSampler(1, 0);
  glProcs.glDeleteSamplers(1, &hostSampler);
  glDeleteTextures(3, hostTextures);
}

TEST_F(DrawStateTest, RestorePutsBackTheHostProgramVertexArrayAndFramebuffers) {
  const GLuint program = testing_support::buildFillProgram();
  ASSERT_NE(program, 0u);
  GLuint hostVertexArray = 0;
  glProcs.glGenVertexArrays(1, &hostVertexArray);
  ASSERT_TRUE(drawState.createObjects());
  // The cases cover one framebuffer for both draw and read, a separate read framebuffer, and a
  // draw framebuffer other than the one passed to beginFrame; restore must bring back each binding
  // exactly as the host left it.
  const struct {
    const char* name;
    GLuint draw, read;
  } cases[] = {{"one framebuffer", hostFramebuffer, hostFramebuffer},
               {"reading from another", hostFramebuffer, otherFramebuffer},
               {"drawing to another than HostFBO", otherFramebuffer, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    glProcs.glUseProgram(program);
    glProcs.glBindVertexArray(hostVertexArray);
    glProcs.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, c.draw);
    glProcs.glBindFramebuffer(GL_READ_FRAMEBUFFER, c.read);

    drawState.beginFrame(hostFramebuffer);
    // The frame's draws need no vertex array of their own bound: beginFrame did it.
    EXPECT_EQ(integerState(GL_VERTEX_ARRAY_BINDING), static_cast<GLint>(drawState.vertexArray()));
    // Changing the program, the target and the blend state mid-frame checks that restore goes back
    // to what the host had at beginFrame, not to the current bindings. Blending is then expected
    // off, with GL's default equation and factors.
    glProcs.glUseProgram(0);
    drawState.bindTarget(otherFramebuffer, 4, 4);
    glEnable(GL_BLEND);
    glProcs.glBlendEquation(GL_FUNC_REVERSE_SUBTRACT);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    drawState.restore();

    EXPECT_EQ(integerState(GL_CURRENT_PROGRAM), static_cast<GLint>(program));
    EXPECT_EQ(integerState(GL_VERTEX_ARRAY_BINDING), static_cast<GLint>(hostVertexArray));
    EXPECT_EQ(integerState(GL_DRAW_FRAMEBUFFER_BINDING), static_cast<GLint>(c.draw));
    EXPECT_EQ(integerState(GL_READ_FRAMEBUFFER_BINDING), static_cast<GLint>(c.read));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(integerState(GL_BLEND_EQUATION_RGB), GL_FUNC_ADD);
    EXPECT_EQ(integerState(GL_BLEND_EQUATION_ALPHA), GL_FUNC_ADD);
    EXPECT_EQ(integerState(GL_BLEND_SRC_RGB), GL_ONE);
    EXPECT_EQ(integerState(GL_BLEND_SRC_ALPHA), GL_ONE);
    EXPECT_EQ(integerState(GL_BLEND_DST_RGB), GL_ZERO);
    EXPECT_EQ(integerState(GL_BLEND_DST_ALPHA), GL_ZERO);
  }
  glProcs.glUseProgram(0);
  glProcs.glBindVertexArray(0);
  glProcs.glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glProcs.glDeleteVertexArrays(1, &hostVertexArray);
  glProcs.glDeleteProgram(program);
}

// createObjects is idempotent: a second call succeeds and keeps the same names. releaseObjects
// deletes both objects and zeroes the names, and calling it again changes nothing.
TEST_F(DrawStateTest, ObjectsAreCreatedOnceAndReleased) {
  ASSERT_TRUE(drawState.createObjects());
  const GLuint first = drawState.vertexArray();
  const GLuint sampler = drawState.sampler();
  ASSERT_NE(first, 0u);
  ASSERT_NE(sampler, 0u);
  EXPECT_TRUE(drawState.createObjects());
  EXPECT_EQ(drawState.vertexArray(), first);
  EXPECT_EQ(drawState.sampler(), sampler);
  EXPECT_TRUE(gl_test::isLiveName("glIsSampler", sampler));
  // Names are bound once before glIsVertexArray reports them.
  glProcs.glBindVertexArray(first);
  glProcs.glBindVertexArray(0);
  EXPECT_TRUE(gl_test::isLiveName("glIsVertexArray", first));

  drawState.releaseObjects();
  EXPECT_EQ(drawState.vertexArray(), 0u);
  EXPECT_FALSE(gl_test::isLiveName("glIsVertexArray", first));
  EXPECT_EQ(drawState.sampler(), 0u);
  EXPECT_FALSE(gl_test::isLiveName("glIsSampler", sampler));
  drawState.releaseObjects();
  EXPECT_EQ(drawState.vertexArray(), 0u);
}

// No createObjects is needed here. Each case first sets a stray viewport (5, 6, 7, 8), so reading
// back (0, 0, width, height) proves the bind set it. bindHostFramebuffer binds the framebuffer
// that was given to beginFrame.
TEST_F(DrawStateTest, BindingATargetSetsItsViewport) {
  drawState.beginFrame(hostFramebuffer);
  const struct {
    const char* name;
    bool host;
    GLsizei width, height;
  } cases[] = {
      {"own target", false, 160, 90},
      {"host framebuffer", true, 33, 17},
      {"own target again, smaller", false, 4, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    glViewport(5, 6, 7, 8);
    if (c.host) {
      drawState.bindHostFramebuffer(c.width, c.height);
    } else {
      drawState.bindTarget(otherFramebuffer, c.width, c.height);
    }
    std::array<GLint, 4> viewport{};
    glGetIntegerv(GL_VIEWPORT, viewport.data());
    EXPECT_EQ(viewport, (std::array<GLint, 4>{0, 0, c.width, c.height}));
    EXPECT_EQ(integerState(GL_FRAMEBUFFER_BINDING), static_cast<GLint>(c.host ? hostFramebuffer : otherFramebuffer));
  }
  drawState.restore();
}

// What the host had on entry, of the state a frame sets to its defaults.
struct HostEnables {
  // One flag per capability applyHost switches, and the four write-mask flags handed as they are
  // to glColorMask.
  bool scissor, depth, stencil, cull;
  std::array<GLboolean, 4> colorMask;
};

// Every capability is set on or off explicitly, so a case never inherits what the previous case
// left behind.
void applyHost(const HostEnables& host) {
  const struct {
    GLenum capability;
    bool on;
  } enables[] = {{GL_SCISSOR_TEST, host.scissor},
                 {GL_DEPTH_TEST, host.depth},
                 {GL_STENCIL_TEST, host.stencil},
                 {GL_CULL_FACE, host.cull}};
  for (const auto& e : enables) {
    if (e.on) {
      glEnable(e.capability);
    } else {
      glDisable(e.capability);
    }
  }
  glColorMask(host.colorMask[0], host.colorMask[1], host.colorMask[2], host.colorMask[3]);
}

std::array<GLboolean, 4> colorMask() {
  std::array<GLboolean, 4> mask{};
  glGetBooleanv(GL_COLOR_WRITEMASK, mask.data());
  return mask;
}

// For each host setup, beginFrame must turn off scissor, depth, stencil, culling and blending and
// open all four colour channels. restore then puts back the host's four enables and its mask, but
// blending ends off, even though the host had it on before beginFrame.
TEST_F(DrawStateTest, FrameDefaultsTheHostEnablesAndPutsThemBack) {
  const struct {
    const char* name;
    HostEnables host;
  } cases[] = {
      {"all on, partial mask", {true, true, true, true, {GL_TRUE, GL_FALSE, GL_TRUE, GL_FALSE}}},
      {"all off, nothing written", {false, false, false, false, {GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE}}},
      {"mixed", {true, false, true, false, {GL_FALSE, GL_TRUE, GL_TRUE, GL_TRUE}}},
      {"clean", {false, false, false, false, {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    applyHost(c.host);
    glEnable(GL_BLEND);
    drawState.beginFrame(hostFramebuffer);
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(colorMask(), (std::array<GLboolean, 4>{GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE}));

    // Blending is the one item the passes may set; a frame ends with it off.
    glEnable(GL_BLEND);
    drawState.restore();
    EXPECT_EQ(glIsEnabled(GL_SCISSOR_TEST), c.host.scissor);
    EXPECT_EQ(glIsEnabled(GL_DEPTH_TEST), c.host.depth);
    EXPECT_EQ(glIsEnabled(GL_STENCIL_TEST), c.host.stencil);
    EXPECT_EQ(glIsEnabled(GL_CULL_FACE), c.host.cull);
    EXPECT_EQ(colorMask(), c.host.colorMask);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
  }
  // Leaves the context with these capabilities off and every channel writable for the tests that
  // follow.
  applyHost({false, false, false, false, {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE}});
}

}  // namespace
}  // namespace fx
