/*
 * Tests fx::Texture's create and release against the GL context that GlTest provides. Uploads are
 * checked for unpadded rows and for leaving the caller's active unit, per-unit bindings and unpack
 * alignment as they were. Null pixels must allocate whatever transfer pair is passed, and mipmaps
 * must switch minification to trilinear. A non-positive size must release the old texture and
 * fail, while an upload error fails but keeps the texture for release. CallerBindings sets the
 * caller's state before a create, and expectUnchanged compares it afterwards.
 */
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "fx/gl/texture.h"
#include "tests/gl/gl_test_helpers.h"

namespace {

using gl_test::GlTest;
using gl_test::integerState;
using gl_test::levelParameter;
using gl_test::readTexels;
using gl_test::textureParameter;

class TextureTest : public GlTest {};

// Binding state a caller may hold when it asks for a texture in mid-frame.
struct CallerBindings {
  // Distinct names on units 0 and 3, so a create that rebinds either unit without putting it back
  // shows in expectUnchanged.
  GLuint unit0Texture = 0;
  GLuint unit3Texture = 0;

  void set() {
    glGenTextures(1, &unit0Texture);
    glGenTextures(1, &unit3Texture);
    fx::glProcs.glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, unit0Texture);
    fx::glProcs.glActiveTexture(GL_TEXTURE3);
    glBindTexture(GL_TEXTURE_2D, unit3Texture);
    // 8 differs from the default 4 and from the 1 that 9-byte rows need, so any alignment create
    // leaves behind is caught.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 8);
  }

  // Reads unit 3's binding first, then switches to unit 0 to read its binding and back to unit 3,
  // so the check itself leaves the state as set() made it.
  void expectUnchanged() {
    EXPECT_EQ(integerState(GL_ACTIVE_TEXTURE), GL_TEXTURE3);
    EXPECT_EQ(integerState(GL_TEXTURE_BINDING_2D), static_cast<GLint>(unit3Texture));
    EXPECT_EQ(integerState(GL_UNPACK_ALIGNMENT), 8);
    fx::glProcs.glActiveTexture(GL_TEXTURE0);
    EXPECT_EQ(integerState(GL_TEXTURE_BINDING_2D), static_cast<GLint>(unit0Texture));
    fx::glProcs.glActiveTexture(GL_TEXTURE3);
  }

  // Deleting textures that are still bound reverts those bindings to 0, so the next test starts
  // from default bindings.
  ~CallerBindings() {
    glDeleteTextures(1, &unit0Texture);
    glDeleteTextures(1, &unit3Texture);
  }
};

TEST_F(TextureTest, UploadsUnpaddedRowsAndPutsEveryBindingBack) {
  CallerBindings caller;
  caller.set();
  // 3 RGB texels make 9-byte rows: with the default 4-byte alignment GL would skip
  // three bytes after each row.
  const std::array<GLubyte, 18> pixels = {10, 20, 30, 40, 50, 60, 70, 80, 90,
                                          11, 21, 31, 41, 51, 61, 71, 81, 91};
  fx::Texture texture;
  // An RGB source into GL_RGBA8: each texel gains alpha 255 on readback, so the first texel
  // 10,20,30 reads back as 10,20,30,255.
  ASSERT_TRUE(texture.create(3, 2, GL_RGBA8, GL_NEAREST, GL_REPEAT, pixels.data(), GL_RGB, GL_UNSIGNED_BYTE, false));
  caller.expectUnchanged();

  EXPECT_NE(texture.id(), 0u);
  EXPECT_EQ(texture.width(), 3);
  EXPECT_EQ(texture.height(), 2);
  EXPECT_EQ(texture.internalFormat(), static_cast<GLenum>(GL_RGBA8));
  const std::vector<GLubyte> expected = {10, 20, 30, 255, 40, 50, 60, 255, 70, 80, 90, 255,
                                         11, 21, 31, 255, 41, 51, 61, 255, 71, 81, 91, 255};
  EXPECT_EQ(readTexels<GLubyte>(GL_TEXTURE_2D, texture.id()), expected);
  EXPECT_EQ(textureParameter(texture.id(), GL_TEXTURE_MIN_FILTER), GL_NEAREST);
  EXPECT_EQ(textureParameter(texture.id(), GL_TEXTURE_MAG_FILTER), GL_NEAREST);
  EXPECT_EQ(textureParameter(texture.id(), GL_TEXTURE_WRAP_S), GL_REPEAT);
  EXPECT_EQ(textureParameter(texture.id(), GL_TEXTURE_WRAP_T), GL_REPEAT);
  texture.release();
}

TEST_F(TextureTest, NullPixelsAllocateWhateverTransferIsPassed) {
  // An integer transfer is invalid for every one of these formats, so the upload
  // fails unless create picks a transfer of its own.
  for (GLenum internalFormat : {GL_R8, GL_RG8, GL_R16F, GL_R32F, GL_RG16F, GL_RG32F, GL_RGBA16F, GL_RGBA32F,
                                GL_RGBA8}) {
    SCOPED_TRACE(internalFormat);
    fx::Texture texture;
    // GL_RGBA_INTEGER with GL_INT is passed together with null pixels; success means create
    // substituted a transfer that suits each internal format.
    EXPECT_TRUE(texture.create(5, 3, internalFormat, GL_LINEAR, GL_CLAMP_TO_EDGE, nullptr, GL_RGBA_INTEGER, GL_INT,
                               false));
    EXPECT_EQ(levelParameter(GL_TEXTURE_2D, texture.id(), GL_TEXTURE_INTERNAL_FORMAT),
              static_cast<GLint>(internalFormat));
    EXPECT_EQ(levelParameter(GL_TEXTURE_2D, texture.id(), GL_TEXTURE_WIDTH), 5);
    texture.release();
  }
}

TEST_F(TextureTest, MipmapsAreGeneratedAndMinifyTrilinearly) {
  // Four RGBA texels with values 0, 100, 200 and 40. Level 1 is a single texel averaging them:
  // (0+100+200+40)/4 = 85, with 1 of tolerance for rounding.
  const std::array<GLubyte, 16> pixels = {0, 0, 0, 0, 100, 100, 100, 100, 200, 200, 200, 200, 40, 40, 40, 40};
  fx::Texture texture;
  ASSERT_TRUE(texture.create(2, 2, GL_RGBA8, GL_NEAREST, GL_CLAMP_TO_EDGE, pixels.data(), GL_RGBA, GL_UNSIGNED_BYTE,
                             true));
  // GL_NEAREST was passed, yet with mipmaps minification becomes GL_LINEAR_MIPMAP_LINEAR while
  // magnification keeps the value that was passed.
  EXPECT_EQ(textureParameter(texture.id(), GL_TEXTURE_MIN_FILTER), GL_LINEAR_MIPMAP_LINEAR);
  EXPECT_EQ(textureParameter(texture.id(), GL_TEXTURE_MAG_FILTER), GL_NEAREST);

  glBindTexture(GL_TEXTURE_2D, texture.id());
  std::array<GLubyte, 4> level1{};
  glGetTexImage(GL_TEXTURE_2D, 1, GL_RGBA, GL_UNSIGNED_BYTE, level1.data());
  glBindTexture(GL_TEXTURE_2D, 0);
  for (GLubyte channel : level1) {
    EXPECT_NEAR(channel, (0 + 100 + 200 + 40) / 4, 1);
  }
  texture.release();
}

TEST_F(TextureTest, SizeNotPositiveReleasesAndCreatesNothing) {
  const struct {
    int width, height;
  } cases[] = {{0, 4}, {4, 0}, {-1, 4}, {4, -3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
    fx::Texture texture;
    // A valid 2x2 texture is made first, so the failing create has an existing name it must
    // delete.
    ASSERT_TRUE(texture.create(2, 2, GL_RGBA8, GL_LINEAR, GL_CLAMP_TO_EDGE, nullptr, GL_RGBA, GL_UNSIGNED_BYTE, false));
    const GLuint previous = texture.id();
    EXPECT_FALSE(
        texture.create(c.width, c.height, GL_RGBA8, GL_LINEAR, GL_CLAMP_TO_EDGE, nullptr, GL_RGBA, GL_UNSIGNED_BYTE, false));
    EXPECT_EQ(texture.id(), 0u);
    EXPECT_EQ(texture.width(), 0);
    EXPECT_EQ(texture.height(), 0);
    EXPECT_EQ(texture.internalFormat(), 0u);
    // The failed create deleted the earlier texture rather than leaving it alive behind a zero id.
    EXPECT_FALSE(glIsTexture(previous));
  }
}

TEST_F(TextureTest, ErrorLeftPendingByEarlierCallsDoesNotFailCreate) {
  // Leaves an error pending that create must not mistake for a failure of its own upload.
  glDisable(0x1234);
  fx::Texture texture;
  EXPECT_TRUE(texture.create(4, 4, GL_RGBA8, GL_LINEAR, GL_CLAMP_TO_EDGE, nullptr, GL_RGBA, GL_UNSIGNED_BYTE, false));
  EXPECT_NE(texture.id(), 0u);
  texture.release();
}

TEST_F(TextureTest, UploadErrorFailsAndKeepsTheTextureForRelease) {
  CallerBindings caller;
  caller.set();
  // One past the context's largest size makes the upload fail only after a texture name exists.
  const int tooWide = integerState(GL_MAX_TEXTURE_SIZE) + 1;
  fx::Texture texture;
  EXPECT_FALSE(
      texture.create(tooWide, 1, GL_RGBA8, GL_LINEAR, GL_CLAMP_TO_EDGE, nullptr, GL_RGBA, GL_UNSIGNED_BYTE, false));
  caller.expectUnchanged();
  const GLuint failed = texture.id();
  EXPECT_TRUE(glIsTexture(failed));
  // On an upload failure the requested size and format stay recorded next to the kept name.
  EXPECT_EQ(texture.width(), tooWide);
  EXPECT_EQ(texture.height(), 1);
  EXPECT_EQ(texture.internalFormat(), static_cast<GLenum>(GL_RGBA8));
  // release deletes the name and zeroes the recorded size, so release is how a failed create is
  // cleaned up.
  texture.release();
  EXPECT_EQ(texture.id(), 0u);
  EXPECT_EQ(texture.width(), 0);
  EXPECT_FALSE(glIsTexture(failed));
}

}  // namespace
