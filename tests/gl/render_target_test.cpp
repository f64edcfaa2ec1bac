/*
 * Tests fx::RenderTarget against a live GL context, where create and ensure build a texture with a
 * framebuffer attached to it. The tests check the initial contents, the restored bindings, the
 * sampling parameters, float range, when ensure rebuilds, and the cleanup after a failed create.
 * clearTarget draws through a target's framebuffer and leaves the caller's binding in place.
 * filledBytes builds the expected image by repeating one texel, and each test releases every
 * target it makes.
 */
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "fx/gl/render_target.h"
#include "tests/gl/gl_test_helpers.h"

namespace {

using gl_test::GlTest;
using gl_test::integerState;
using gl_test::isLiveName;
using gl_test::levelParameter;
using gl_test::readTexels;
using gl_test::textureParameter;

class RenderTargetTest : public GlTest {};

void clearTarget(const fx::RenderTarget& target, const std::array<GLfloat, 4>& colour) {
  // GL_FRAMEBUFFER_BINDING reports the draw binding, and rebinding it to GL_FRAMEBUFFER afterwards
  // sets draw and read alike, so a host target bound by the caller stays bound.
  const GLint saved = integerState(GL_FRAMEBUFFER_BINDING);
  fx::glProcs.glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer());
  // Clears colour attachment 0 with exact values, ignoring glClearColor. Float targets store them
  // unchanged, while RGBA8 converts them, so 1.0 becomes 255.
  fx::glProcs.glClearBufferfv(GL_COLOR, 0, colour.data());
  fx::glProcs.glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(saved));
}

// One copy of `texel` per texel of the target: a 16x9 target with a 4-byte texel gives 576 bytes.
std::vector<GLubyte> filledBytes(const fx::RenderTarget& target, std::vector<GLubyte> texel) {
  std::vector<GLubyte> texels;
  for (int i = 0; i < target.texture().width() * target.texture().height(); ++i) {
    texels.insert(texels.end(), texel.begin(), texel.end());
  }
  return texels;
}

TEST_F(RenderTargetTest, NewTargetReadsTransparentBlack) {
  fx::RenderTarget bytes;
  ASSERT_TRUE(bytes.create(16, 9, GL_RGBA8, GL_LINEAR, GL_CLAMP_TO_EDGE));
  EXPECT_EQ(readTexels<GLubyte>(GL_TEXTURE_2D, bytes.texture().id()), filledBytes(bytes, {0, 0, 0, 0}));

  fx::RenderTarget floats;
  ASSERT_TRUE(floats.create(16, 9, GL_RGBA16F, GL_LINEAR, GL_CLAMP_TO_EDGE));
  // Checks every component rather than comparing whole images, so the half-float target needs no
  // expected vector.
  for (float value : readTexels<float>(GL_TEXTURE_2D, floats.texture().id())) {
    ASSERT_EQ(value, 0.0f);
  }
  bytes.release();
  floats.release();
}

// Distinct textures on units 0 and 3, an unpack alignment of 8 instead of the default 4, and a
// bound host framebuffer make any binding that create leaves changed show up.
TEST_F(RenderTargetTest, CreateAttachesItsTextureAndPutsEveryBindingBack) {
  fx::RenderTarget hostTarget;
  ASSERT_TRUE(hostTarget.create(4, 4, GL_RGBA8, GL_LINEAR, GL_CLAMP_TO_EDGE));
  GLuint unit0Texture = 0, unit3Texture = 0;
  glGenTextures(1, &unit0Texture);
  glGenTextures(1, &unit3Texture);
  fx::glProcs.glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, unit0Texture);
  fx::glProcs.glActiveTexture(GL_TEXTURE3);
  glBindTexture(GL_TEXTURE_2D, unit3Texture);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 8);
  fx::glProcs.glBindFramebuffer(GL_FRAMEBUFFER, hostTarget.framebuffer());

  fx::RenderTarget target;
  ASSERT_TRUE(target.create(20, 10, GL_RGBA8, GL_NEAREST, GL_MIRRORED_REPEAT));

  EXPECT_EQ(integerState(GL_ACTIVE_TEXTURE), GL_TEXTURE3);
  EXPECT_EQ(integerState(GL_TEXTURE_BINDING_2D), static_cast<GLint>(unit3Texture));
  EXPECT_EQ(integerState(GL_UNPACK_ALIGNMENT), 8);
  EXPECT_EQ(integerState(GL_DRAW_FRAMEBUFFER_BINDING), static_cast<GLint>(hostTarget.framebuffer()));
  EXPECT_EQ(integerState(GL_READ_FRAMEBUFFER_BINDING), static_cast<GLint>(hostTarget.framebuffer()));
  // Switching to unit 0 proves create restored that unit's binding as well, not only the binding
  // of the active unit.
  fx::glProcs.glActiveTexture(GL_TEXTURE0);
  EXPECT_EQ(integerState(GL_TEXTURE_BINDING_2D), static_cast<GLint>(unit0Texture));

  EXPECT_NE(target.framebuffer(), 0u);
  EXPECT_EQ(target.texture().width(), 20);
  EXPECT_EQ(target.texture().height(), 10);
  EXPECT_EQ(target.texture().internalFormat(), static_cast<GLenum>(GL_RGBA8));
  EXPECT_EQ(textureParameter(target.texture().id(), GL_TEXTURE_MIN_FILTER), GL_NEAREST);
  EXPECT_EQ(textureParameter(target.texture().id(), GL_TEXTURE_WRAP_T), GL_MIRRORED_REPEAT);
  // Drawing through the framebuffer lands in the texture.
  clearTarget(target, {1.0f, 0.0f, 1.0f, 1.0f});
  // Magenta {1, 0, 1, 1} is written to RGBA8 as {255, 0, 255, 255} in every texel.
  EXPECT_EQ(readTexels<GLubyte>(GL_TEXTURE_2D, target.texture().id()), filledBytes(target, {255, 0, 255, 255}));

  glDeleteTextures(1, &unit0Texture);
  glDeleteTextures(1, &unit3Texture);
  target.release();
  hostTarget.release();
}

// -2.5, 0.25 and 3.0 are exact in half float, so exact equality holds after the round trip through
// RGBA16F.
TEST_F(RenderTargetTest, FloatTargetKeepsValuesOutsideTheUnitRange) {
  fx::RenderTarget target;
  ASSERT_TRUE(target.create(3, 2, GL_RGBA16F, GL_LINEAR, GL_CLAMP_TO_EDGE));
  EXPECT_EQ(levelParameter(GL_TEXTURE_2D, target.texture().id(), GL_TEXTURE_INTERNAL_FORMAT), GL_RGBA16F);
  clearTarget(target, {-2.5f, 0.25f, 3.0f, 1.0f});
  const std::vector<float> texels = readTexels<float>(GL_TEXTURE_2D, target.texture().id());
  // 3 by 2 texels with 4 components each gives 24 floats.
  ASSERT_EQ(texels.size(), 3u * 2 * 4);
  for (std::size_t i = 0; i < texels.size(); i += 4) {
    EXPECT_EQ(texels[i], -2.5f);
    EXPECT_EQ(texels[i + 1], 0.25f);
    EXPECT_EQ(texels[i + 2], 3.0f);
    EXPECT_EQ(texels[i + 3], 1.0f);
  }
  target.release();
}

TEST_F(RenderTargetTest, EnsureWithSameSizeAndFormatKeepsTargetAndContent) {
  fx::RenderTarget target;
  ASSERT_TRUE(target.ensure(8, 4, GL_RGBA8, GL_LINEAR, GL_CLAMP_TO_EDGE));
  const GLuint framebuffer = target.framebuffer();
  const GLuint texture = target.texture().id();
  clearTarget(target, {0.0f, 1.0f, 0.0f, 1.0f});

  // Same size and format: ensure reports false and ignores the new filter and wrap, so the checks
  // below still see GL_LINEAR and GL_CLAMP_TO_EDGE and the green content.
  EXPECT_FALSE(target.ensure(8, 4, GL_RGBA8, GL_NEAREST, GL_REPEAT));
  EXPECT_EQ(target.framebuffer(), framebuffer);
  EXPECT_EQ(target.texture().id(), texture);
  EXPECT_EQ(textureParameter(texture, GL_TEXTURE_MAG_FILTER), GL_LINEAR);
  EXPECT_EQ(textureParameter(texture, GL_TEXTURE_WRAP_S), GL_CLAMP_TO_EDGE);
  EXPECT_EQ(readTexels<GLubyte>(GL_TEXTURE_2D, texture), filledBytes(target, {0, 255, 0, 255}));
  target.release();
}

TEST_F(RenderTargetTest, EnsureWithOtherSizeOrFormatRebuildsCleared) {
  const struct {
    int width, height;
    GLenum internalFormat;
  } changes[] = {{9, 4, GL_RGBA8}, {8, 5, GL_RGBA8}, {8, 4, GL_RGBA16F}};
  for (const auto& change : changes) {
    SCOPED_TRACE(testing::Message() << change.width << "x" << change.height << " " << change.internalFormat);
    fx::RenderTarget target;
    ASSERT_TRUE(target.ensure(8, 4, GL_RGBA8, GL_LINEAR, GL_CLAMP_TO_EDGE));
    const GLuint oldFramebuffer = target.framebuffer();
    const GLuint oldTexture = target.texture().id();
    clearTarget(target, {1.0f, 1.0f, 1.0f, 1.0f});

    EXPECT_TRUE(target.ensure(change.width, change.height, change.internalFormat, GL_LINEAR, GL_CLAMP_TO_EDGE));
    ASSERT_NE(target.framebuffer(), 0u);
    const GLuint texture = target.texture().id();
    EXPECT_EQ(levelParameter(GL_TEXTURE_2D, texture, GL_TEXTURE_WIDTH), change.width);
    EXPECT_EQ(levelParameter(GL_TEXTURE_2D, texture, GL_TEXTURE_HEIGHT), change.height);
    EXPECT_EQ(levelParameter(GL_TEXTURE_2D, texture, GL_TEXTURE_INTERNAL_FORMAT),
              static_cast<GLint>(change.internalFormat));
    // Reading as float works for both formats, and zero reads as 0.0 either way.
    for (float value : readTexels<float>(GL_TEXTURE_2D, texture)) {
      ASSERT_EQ(value, 0.0f);
    }
    // GL hands out only free names, so a reused name proves the old object died too.
    EXPECT_TRUE(target.framebuffer() == oldFramebuffer || !isLiveName("glIsFramebuffer", oldFramebuffer));
    EXPECT_TRUE(texture == oldTexture || !glIsTexture(oldTexture));
    target.release();
  }
}

// After release both names read 0, and ensure with the very values used before still rebuilds, so
// an empty target never counts as unchanged.
TEST_F(RenderTargetTest, EnsureOnEmptyTargetBuildsEvenWithEarlierValues) {
  fx::RenderTarget target;
  EXPECT_TRUE(target.ensure(6, 6, GL_RGBA8, GL_LINEAR, GL_CLAMP_TO_EDGE));
  EXPECT_NE(target.framebuffer(), 0u);
  target.release();
  EXPECT_EQ(target.framebuffer(), 0u);
  EXPECT_EQ(target.texture().id(), 0u);
  EXPECT_TRUE(target.ensure(6, 6, GL_RGBA8, GL_LINEAR, GL_CLAMP_TO_EDGE));
  EXPECT_NE(target.framebuffer(), 0u);
  target.release();
}

// Covers a failed upload and a failed completeness check. Both leave the target empty with the
// caller's framebuffer still bound, and ensure then reports a rebuild yet stays empty.
TEST_F(RenderTargetTest, FailedCreateLeavesTargetEmptyAndEnsureRetries) {
  fx::RenderTarget hostTarget;
  ASSERT_TRUE(hostTarget.create(4, 4, GL_RGBA8, GL_LINEAR, GL_CLAMP_TO_EDGE));
  fx::glProcs.glBindFramebuffer(GL_FRAMEBUFFER, hostTarget.framebuffer());
  // One texel wider than GL allows, so the texture upload itself is refused.
  const int tooWide = integerState(GL_MAX_TEXTURE_SIZE) + 1;
  // A format GL accepts for a texture but cannot render into fails at the
  // completeness check instead of at the upload.
  const struct {
    const char* name;
    int width;
    GLenum internalFormat;
  } failures[] = {{"upload refused", tooWide, GL_RGBA8}, {"not renderable", 4, GL_RGB9_E5}};
  for (const auto& failure : failures) {
    SCOPED_TRACE(failure.name);
    fx::RenderTarget target;
    EXPECT_FALSE(target.create(failure.width, 2, failure.internalFormat, GL_LINEAR, GL_CLAMP_TO_EDGE));
    EXPECT_EQ(target.framebuffer(), 0u);
    EXPECT_EQ(target.texture().id(), 0u);
    EXPECT_EQ(target.texture().width(), 0);
    // The host framebuffer bound before the call is bound again even though create failed.
    EXPECT_EQ(integerState(GL_FRAMEBUFFER_BINDING), static_cast<GLint>(hostTarget.framebuffer()));
    // ensure returns true because it tried to build, while framebuffer() stays 0, so a later call
    // tries again.
    EXPECT_TRUE(target.ensure(failure.width, 2, failure.internalFormat, GL_LINEAR, GL_CLAMP_TO_EDGE));
    EXPECT_EQ(target.framebuffer(), 0u);
    gl_test::drainGlErrors();
  }
  fx::RenderTarget empty;
  // A zero width fails as well.
  EXPECT_FALSE(empty.create(0, 2, GL_RGBA8, GL_LINEAR, GL_CLAMP_TO_EDGE));
  EXPECT_EQ(empty.framebuffer(), 0u);
  hostTarget.release();
}

}  // namespace
