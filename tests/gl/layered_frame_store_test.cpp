/*
 * Exercises fx::LayeredFrameStore, which holds a GL_TEXTURE_2D_ARRAY with one framebuffer per
 * layer. ensure returns true whenever it rebuilds, even when that rebuild fails, and false when
 * size, layer count and format all match. release deletes the texture and framebuffers and leaves
 * the store empty, bindLayer targets one layer, and swap exchanges two stores. Contents are
 * checked by reading the array texture back with gl_test::readTexels rather than through the
 * store. A spy on glDeleteFramebuffers counts how release deletes. Tests release their stores
 * themselves before they go out of scope.
 */
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "fx/gl/layered_frame_store.h"
#include "tests/gl/gl_test_helpers.h"

namespace {

using gl_test::GlTest;
using gl_test::integerState;
using gl_test::isLiveName;
using gl_test::levelParameter;
using gl_test::readTexels;
using gl_test::ScopedProcSwap;

class LayeredFrameStoreTest : public GlTest {};

// These are globals because the spy must be a plain APIENTRY function that cannot capture state.
// realDeleteFramebuffers must be set before the spy is installed.
PFNGLDELETEFRAMEBUFFERSPROC realDeleteFramebuffers = nullptr;
std::vector<GLsizei> deleteFramebuffersCounts;

// Records each call's count, then forwards it, so the names really are deleted.
void APIENTRY recordingDeleteFramebuffers(GLsizei count, const GLuint* framebuffers) {
  deleteFramebuffersCounts.push_back(count);
  realDeleteFramebuffers(count, framebuffers);
}

// Layer i gets the byte colour (i+1)*10, (i+1)*20, (i+1)*30, 255 through its own framebuffer.
std::array<GLubyte, 4> layerColour(int layer) {
  // Layer 0 gets (10, 20, 30, 255) and layer 3 gets (40, 80, 120, 255). Each layer used here gets
  // a different colour, so a framebuffer bound to the wrong layer shows up in the read-back.
  return {static_cast<GLubyte>((layer + 1) * 10), static_cast<GLubyte>((layer + 1) * 20),
          static_cast<GLubyte>((layer + 1) * 30), 255};
}

void fillLayers(const fx::LayeredFrameStore& store) {
  for (int layer = 0; layer < store.layers(); ++layer) {
    const std::array<GLubyte, 4> colour = layerColour(layer);
    // Dividing by 255 makes an RGBA8 layer store back the exact byte.
    const GLfloat value[4] = {colour[0] / 255.0f, colour[1] / 255.0f, colour[2] / 255.0f, 1.0f};
    fx::glProcs.glBindFramebuffer(GL_FRAMEBUFFER, store.framebuffers()[static_cast<std::size_t>(layer)]);
    fx::glProcs.glClearBufferfv(GL_COLOR, 0, value);
  }
  // The default framebuffer is bound again so later reads and teardown start from it.
  fx::glProcs.glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// The texels each layer should hold, with layer i filled with `colourOf(i)`.
template <typename ColourOf>
std::vector<GLubyte> expectedLayers(int width, int height, int layers, ColourOf colourOf) {
  // The layout matches readTexels: one layer after another, width × height texels of four bytes
  // each. For example, 5 × 3 × 4 layers gives 240 bytes.
  std::vector<GLubyte> texels;
  for (int layer = 0; layer < layers; ++layer) {
    const std::array<GLubyte, 4> colour = colourOf(layer);
    for (int i = 0; i < width * height; ++i) {
      texels.insert(texels.end(), colour.begin(), colour.end());
    }
  }
  return texels;
}

std::array<GLubyte, 4> transparent(int) {
  // A freshly built layer must read as all zeros.
  return {0, 0, 0, 0};
}

// What a released store, or one whose rebuild failed, must report.
void expectEmpty(const fx::LayeredFrameStore& store) {
  EXPECT_EQ(store.texture(), 0u);
  EXPECT_EQ(store.width(), 0);
  EXPECT_EQ(store.height(), 0);
  EXPECT_EQ(store.layers(), 0);
  EXPECT_EQ(store.internalFormat(), 0u);
  EXPECT_TRUE(store.framebuffers().empty());
}

// A new build must give zeroed layers, one framebuffer per layer, linear filtering and
// clamp-to-edge wrapping.
TEST_F(LayeredFrameStoreTest, EnsureBuildsClearedLayersEachWithItsOwnFramebuffer) {
  fx::LayeredFrameStore store;
  ASSERT_TRUE(store.ensure(5, 3, 4, GL_RGBA8));
  ASSERT_NE(store.texture(), 0u);
  EXPECT_EQ(store.width(), 5);
  EXPECT_EQ(store.height(), 3);
  EXPECT_EQ(store.layers(), 4);
  EXPECT_EQ(store.internalFormat(), static_cast<GLenum>(GL_RGBA8));
  ASSERT_EQ(store.framebuffers().size(), 4u);
  // The depth is asked of GL itself rather than taken from store.layers().
  EXPECT_EQ(levelParameter(GL_TEXTURE_2D_ARRAY, store.texture(), GL_TEXTURE_DEPTH), 4);
  EXPECT_EQ(readTexels<GLubyte>(GL_TEXTURE_2D_ARRAY, store.texture()), expectedLayers(5, 3, 4, transparent));

  // Read back through the texture itself, so each framebuffer is proven to hold
  // its own layer and no other.
  fillLayers(store);
  EXPECT_EQ(readTexels<GLubyte>(GL_TEXTURE_2D_ARRAY, store.texture()), expectedLayers(5, 3, 4, layerColour));

  glBindTexture(GL_TEXTURE_2D_ARRAY, store.texture());
  GLint minFilter = 0, magFilter = 0, wrapS = 0, wrapT = 0;
  glGetTexParameteriv(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, &minFilter);
  glGetTexParameteriv(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, &magFilter);
  glGetTexParameteriv(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_S, &wrapS);
  glGetTexParameteriv(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_T, &wrapT);
  glBindTexture(GL_TEXTURE_2D_ARRAY, 0);
  EXPECT_EQ(minFilter, GL_LINEAR);
  EXPECT_EQ(magFilter, GL_LINEAR);
  EXPECT_EQ(wrapS, GL_CLAMP_TO_EDGE);
  EXPECT_EQ(wrapT, GL_CLAMP_TO_EDGE);
  store.release();
}

TEST_F(LayeredFrameStoreTest, EnsureWithSameValuesKeepsEveryFrame) {
  fx::LayeredFrameStore store;
  ASSERT_TRUE(store.ensure(4, 2, 3, GL_RGBA8));
  const GLuint texture = store.texture();
  const std::vector<GLuint> framebuffers = store.framebuffers();
  fillLayers(store);

  // Matching values must return false and keep the texture, the framebuffer names and the drawn
  // content.
  EXPECT_FALSE(store.ensure(4, 2, 3, GL_RGBA8));
  EXPECT_EQ(store.texture(), texture);
  EXPECT_EQ(store.framebuffers(), framebuffers);
  EXPECT_EQ(readTexels<GLubyte>(GL_TEXTURE_2D_ARRAY, texture), expectedLayers(4, 2, 3, layerColour));
  store.release();
}

TEST_F(LayeredFrameStoreTest, EnsureWithAnyChangeRebuildsWithEveryLayerCleared) {
  const struct {
    int width, height, layers;
    GLenum internalFormat;
  } changes[] = {{5, 2, 3, GL_RGBA8}, {4, 3, 3, GL_RGBA8}, {4, 2, 2, GL_RGBA8}, {4, 2, 5, GL_RGBA8},
                 {4, 2, 3, GL_RGBA16F}, {4, 2, 3, GL_RG8}, {4, 2, 3, GL_R8}};
  for (const auto& change : changes) {
    SCOPED_TRACE(testing::Message() << change.width << "x" << change.height << "x" << change.layers << " "
                                    << change.internalFormat);
    fx::LayeredFrameStore store;
    ASSERT_TRUE(store.ensure(4, 2, 3, GL_RGBA8));
    fillLayers(store);

    EXPECT_TRUE(store.ensure(change.width, change.height, change.layers, change.internalFormat));
    ASSERT_NE(store.texture(), 0u);
    EXPECT_EQ(store.layers(), change.layers);
    EXPECT_EQ(store.framebuffers().size(), static_cast<std::size_t>(change.layers));
    EXPECT_EQ(levelParameter(GL_TEXTURE_2D_ARRAY, store.texture(), GL_TEXTURE_WIDTH), change.width);
    EXPECT_EQ(levelParameter(GL_TEXTURE_2D_ARRAY, store.texture(), GL_TEXTURE_HEIGHT), change.height);
    EXPECT_EQ(levelParameter(GL_TEXTURE_2D_ARRAY, store.texture(), GL_TEXTURE_DEPTH), change.layers);
    EXPECT_EQ(levelParameter(GL_TEXTURE_2D_ARRAY, store.texture(), GL_TEXTURE_INTERNAL_FORMAT),
              static_cast<GLint>(change.internalFormat));
    // Reading as float makes every format comparable. A nonzero value other than alpha would mean
    // the rebuilt layers were not cleared.
    for (float value : readTexels<float>(GL_TEXTURE_2D_ARRAY, store.texture())) {
      // Formats without alpha read alpha as 1.
      ASSERT_TRUE(value == 0.0f || (change.internalFormat != GL_RGBA8 && change.internalFormat != GL_RGBA16F &&
                                    value == 1.0f));
    }
    store.release();
  }
}

TEST_F(LayeredFrameStoreTest, EnsureAfterReleaseRebuildsWithTheEarlierValues) {
  fx::LayeredFrameStore store;
  ASSERT_TRUE(store.ensure(4, 4, 2, GL_RGBA8));
  store.release();
  expectEmpty(store);
  EXPECT_TRUE(store.ensure(4, 4, 2, GL_RGBA8));
  EXPECT_NE(store.texture(), 0u);
  EXPECT_EQ(store.framebuffers().size(), 2u);
  store.release();
}

TEST_F(LayeredFrameStoreTest, FailedRebuildEmptiesStoreStillReportsTrueAndPutsBindingsBack) {
  const int maxLayers = integerState(GL_MAX_ARRAY_TEXTURE_LAYERS);
  const int maxSize = integerState(GL_MAX_TEXTURE_SIZE);
  const struct {
    const char* name;
    int width, height, layers;
  } failures[] = {{"too many layers", 4, 4, maxLayers + 1}, {"too wide", maxSize + 1, 1, 1}};
  for (const auto& failure : failures) {
    SCOPED_TRACE(failure.name);
    fx::LayeredFrameStore host;
    ASSERT_TRUE(host.ensure(2, 2, 1, GL_RGBA8));
    GLuint unit0Array = 0, unit3Array = 0;
    glGenTextures(1, &unit0Array);
    glGenTextures(1, &unit3Array);
    fx::glProcs.glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D_ARRAY, unit0Array);
    fx::glProcs.glActiveTexture(GL_TEXTURE3);
    glBindTexture(GL_TEXTURE_2D_ARRAY, unit3Array);
    fx::glProcs.glBindFramebuffer(GL_FRAMEBUFFER, host.framebuffers()[0]);

    fx::LayeredFrameStore store;
    ASSERT_TRUE(store.ensure(4, 4, 2, GL_RGBA8));
    const GLuint previous = store.texture();
    // The store reports true even on failure. It must come out empty, with its old texture
    // deleted, the active unit still at 3, both units' array bindings intact and the outside
    // framebuffer still bound.
    EXPECT_TRUE(store.ensure(failure.width, failure.height, failure.layers, GL_RGBA8));
    expectEmpty(store);
    EXPECT_FALSE(glIsTexture(previous));
    EXPECT_EQ(integerState(GL_ACTIVE_TEXTURE), GL_TEXTURE3);
    EXPECT_EQ(integerState(GL_TEXTURE_BINDING_2D_ARRAY), static_cast<GLint>(unit3Array));
    EXPECT_EQ(integerState(GL_FRAMEBUFFER_BINDING), static_cast<GLint>(host.framebuffers()[0]));
    fx::glProcs.glActiveTexture(GL_TEXTURE0);
    EXPECT_EQ(integerState(GL_TEXTURE_BINDING_2D_ARRAY), static_cast<GLint>(unit0Array));
    // Empty again, so the same request is tried again.
    EXPECT_TRUE(store.ensure(failure.width, failure.height, failure.layers, GL_RGBA8));
    expectEmpty(store);
    // Errors from the oversized requests may still be pending. They are drained so GlTest's
    // teardown, which expects none, does not fail.
    gl_test::drainGlErrors();

    glDeleteTextures(1, &unit0Array);
    glDeleteTextures(1, &unit3Array);
    host.release();
  }
}

TEST_F(LayeredFrameStoreTest, SuccessfulEnsurePutsBindingsBack) {
  fx::LayeredFrameStore host;
  ASSERT_TRUE(host.ensure(2, 2, 1, GL_RGBA8));
  GLuint unit0Array = 0, unit3Array = 0;
  glGenTextures(1, &unit0Array);
  glGenTextures(1, &unit3Array);
  fx::glProcs.glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D_ARRAY, unit0Array);
  fx::glProcs.glActiveTexture(GL_TEXTURE3);
  glBindTexture(GL_TEXTURE_2D_ARRAY, unit3Array);
  fx::glProcs.glBindFramebuffer(GL_FRAMEBUFFER, host.framebuffers()[0]);

  fx::LayeredFrameStore store;
  // A successful build must put back the active unit, each unit's array binding and both the draw
  // and read framebuffer bindings.
  ASSERT_TRUE(store.ensure(3, 3, 3, GL_RGBA8));
  EXPECT_EQ(integerState(GL_ACTIVE_TEXTURE), GL_TEXTURE3);
  EXPECT_EQ(integerState(GL_TEXTURE_BINDING_2D_ARRAY), static_cast<GLint>(unit3Array));
  EXPECT_EQ(integerState(GL_DRAW_FRAMEBUFFER_BINDING), static_cast<GLint>(host.framebuffers()[0]));
  EXPECT_EQ(integerState(GL_READ_FRAMEBUFFER_BINDING), static_cast<GLint>(host.framebuffers()[0]));
  fx::glProcs.glActiveTexture(GL_TEXTURE0);
  EXPECT_EQ(integerState(GL_TEXTURE_BINDING_2D_ARRAY), static_cast<GLint>(unit0Array));

  glDeleteTextures(1, &unit0Array);
  glDeleteTextures(1, &unit3Array);
  store.release();
  host.release();
}

TEST_F(LayeredFrameStoreTest, BindLayerDrawsIntoThatLayerOverItsWholeSize) {
  fx::LayeredFrameStore store;
  ASSERT_TRUE(store.ensure(6, 4, 3, GL_RGBA8));
  // A viewport unlike the store's size, so bindLayer must set it rather than keep it.
  glViewport(1, 2, 300, 200);

  store.bindLayer(1);
  GLint viewport[4] = {};
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[0], 0);
  EXPECT_EQ(viewport[1], 0);
  EXPECT_EQ(viewport[2], 6);
  EXPECT_EQ(viewport[3], 4);
  EXPECT_EQ(integerState(GL_DRAW_FRAMEBUFFER_BINDING), static_cast<GLint>(store.framebuffers()[1]));
  EXPECT_EQ(integerState(GL_READ_FRAMEBUFFER_BINDING), static_cast<GLint>(store.framebuffers()[1]));

  const GLfloat white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  fx::glProcs.glClearBufferfv(GL_COLOR, 0, white);
  fx::glProcs.glBindFramebuffer(GL_FRAMEBUFFER, 0);
  // Only layer 1 may turn white, which shows bindLayer's framebuffer is attached to that layer
  // alone.
  EXPECT_EQ(readTexels<GLubyte>(GL_TEXTURE_2D_ARRAY, store.texture()),
            expectedLayers(6, 4, 3, [](int layer) {
              return layer == 1 ? std::array<GLubyte, 4>{255, 255, 255, 255} : std::array<GLubyte, 4>{0, 0, 0, 0};
            }));
  store.release();
}

TEST_F(LayeredFrameStoreTest, ReleaseDeletesAllFramebuffersAtOnceAndEmptyStoreCallsNothing) {
  realDeleteFramebuffers = fx::glProcs.glDeleteFramebuffers;
  deleteFramebuffersCounts.clear();
  // The swap guard puts the real entry back when the test ends, so later tests are not affected.
  ScopedProcSwap<PFNGLDELETEFRAMEBUFFERSPROC> spy(fx::glProcs.glDeleteFramebuffers, recordingDeleteFramebuffers);

  fx::LayeredFrameStore store;
  // An empty store must make no delete call at all.
  store.release();
  EXPECT_TRUE(deleteFramebuffersCounts.empty());

  ASSERT_TRUE(store.ensure(2, 2, 4, GL_RGBA8));
  const GLuint texture = store.texture();
  const std::vector<GLuint> framebuffers = store.framebuffers();
  store.release();
  expectEmpty(store);
  // Four framebuffers must be deleted in one call with count 4, not in four calls.
  EXPECT_EQ(deleteFramebuffersCounts, std::vector<GLsizei>{4});
  EXPECT_FALSE(glIsTexture(texture));
  for (GLuint framebuffer : framebuffers) {
    EXPECT_FALSE(isLiveName("glIsFramebuffer", framebuffer));
  }
  // A second release on the now-empty store must add no further call.
  store.release();
  EXPECT_EQ(deleteFramebuffersCounts.size(), 1u);
}

TEST_F(LayeredFrameStoreTest, SwapExchangesTheWholeContent) {
  fx::LayeredFrameStore grown;
  ASSERT_TRUE(grown.ensure(3, 2, 2, GL_RGBA8));
  fillLayers(grown);
  const GLuint texture = grown.texture();
  const std::vector<GLuint> framebuffers = grown.framebuffers();
  fx::LayeredFrameStore old;
  ASSERT_TRUE(old.ensure(5, 5, 1, GL_RGBA16F));
  const GLuint oldTexture = old.texture();

  // Every field must move: texture, size, layer count, format and framebuffer list.
  old.swap(grown);
  EXPECT_EQ(old.texture(), texture);
  EXPECT_EQ(old.width(), 3);
  EXPECT_EQ(old.height(), 2);
  EXPECT_EQ(old.layers(), 2);
  EXPECT_EQ(old.internalFormat(), static_cast<GLenum>(GL_RGBA8));
  EXPECT_EQ(old.framebuffers(), framebuffers);
  EXPECT_EQ(grown.texture(), oldTexture);
  EXPECT_EQ(grown.width(), 5);
  EXPECT_EQ(grown.layers(), 1);
  EXPECT_EQ(grown.internalFormat(), static_cast<GLenum>(GL_RGBA16F));
  EXPECT_EQ(grown.framebuffers().size(), 1u);

  grown.release();
  // Releasing grown deletes what old held before, and old must still hold the filled layers. The
  // false from ensure shows old now reports grown's former size and format.
  EXPECT_EQ(readTexels<GLubyte>(GL_TEXTURE_2D_ARRAY, old.texture()), expectedLayers(3, 2, 2, layerColour));
  EXPECT_FALSE(old.ensure(3, 2, 2, GL_RGBA8));
  old.release();
}

}  // namespace
