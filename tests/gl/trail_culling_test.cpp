#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "effects/cloneweave/copy_layout.h"
#include "effects/cloneweave/copy_map.h"
#include "effects/cloneweave/copy_mask.h"
#include "effects/cloneweave/final_variants.h"
#include "effects/cloneweave/frame_history.h"
#include "effects/cloneweave/history_sizing.h"
#include "effects/cloneweave/look.glsl.h"
#include "effects/cloneweave/occupancy_pass.h"
#include "effects/cloneweave/pass_uniforms.h"
#include "effects/cloneweave/trail.glsl.h"
#include "effects/cloneweave/trail_source.h"
#include "effects/cloneweave/trail_tiles.vert.glsl.h"
#include "fx/gl/draw_state.h"
#include "fx/gl/include_expansion.h"
#include "fx/gl/layered_frame_store.h"
#include "fx/gl/render_target.h"
#include "fx/gl/shader_program.h"
#include "fx/gl/texture.h"
#include "fx/gl/uniforms.h"
#include "tests/gl/gl_test_helpers.h"
#include "tests/support/glsl_probe.h"
#include "tests/support/texel_comparison.h"

namespace {

using testing_support::Rgba;

constexpr int kWidth = 160, kHeight = 90, kLayers = 3;
constexpr std::size_t kCopies = 6;
constexpr int kTilesX = (kWidth + 7) / 8, kTilesY = (kHeight + 7) / 8;

// A small deterministic generator, so that every run draws the same scene.
struct Lcg {
  std::uint32_t state;
  int next(int bound) {
    state = state * 1664525u + 1013904223u;
    return static_cast<int>((state >> 8) % static_cast<std::uint32_t>(bound));
  }
};

// Premultiplied texel of alpha byte a and a colour within it.
Rgba texel(int a, Lcg& random) {
  return testing_support::rgbaBytes(a > 0 ? random.next(a + 1) : 0, a > 0 ? random.next(a + 1) : 0,
                                    a > 0 ? random.next(a + 1) : 0, a);
}

// Layer 0: single texels scattered on and beside tile edges, many of them as faint
// as a byte allows, which a culling that misses a texel's reach by one tile drops.
// Layer 1: a soft disc, a subject. Layer 2: empty.
std::vector<std::vector<Rgba>> sceneLayers() {
  std::vector<std::vector<Rgba>> layers(kLayers, std::vector<Rgba>(kWidth * kHeight, Rgba{0, 0, 0, 0}));
  Lcg random{7u};
  for (int n = 0; n < 40; ++n) {
    const int x = random.next(kTilesX) * 8 + (random.next(2) == 0 ? 0 : 7);
    const int y = random.next(kTilesY) * 8 + (random.next(2) == 0 ? 0 : 7);
    if (x >= kWidth || y >= kHeight) continue;
    const int alpha = random.next(3) == 0 ? 1 + random.next(255) : 1 + random.next(2);
    layers[0][static_cast<std::size_t>(y * kWidth + x)] = texel(alpha, random);
  }
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const float d = std::hypot(x + 0.5f - 100.0f, y + 0.5f - 40.0f);
      const int alpha = static_cast<int>(std::lround(std::fmin(std::fmax((18.0f - d) * 40.0f, 0.0f), 255.0f)));
      layers[1][static_cast<std::size_t>(y * kWidth + x)] = texel(alpha, random);
    }
  }
  return layers;
}

// The copies' placement in one case: offsets, turns and sizes as the directions
// make them, pivot included.
struct Placement {
  const char* name;
  std::array<float, 2 * kCopies> offset;
  std::array<float, kCopies> rotation;
  std::array<float, kCopies> scale;
  float pivotX, pivotY;
};

const Placement kPlacements[] = {
    {"right", {0.06f, 0, 0.12f, 0, 0.18f, 0, 0.24f, 0, 0.3f, 0, 0.36f, 0}, {}, {1, 1, 1, 1, 1, 1}, 0.5f, 0.5f},
    {"fan", {}, {0.084f, -0.084f, 0.168f, -0.168f, 0.252f, -0.252f}, {1, 1, 1, 1, 1, 1}, 0.5f, 0.0f},
    {"depth",
     {0, 0.02f, 0, 0.04f, 0, 0.06f, 0, 0.08f, 0, 0.1f, 0, 0.12f},
     {},
     {0.9f, 0.8f, 0.7f, 0.6f, 0.05f, 0.5f},
     0.5f,
     0.8f},
    {"float and grow",
     {-0.03f, 0.011f, 0.05f, -0.02f, 0.013f, 0.031f, -0.077f, 0.04f, 0.1f, 0.05f, -0.2f, 0.07f},
     {0.3f, 0, 0, -1.2f, 0, 3.0f},
     {1.08f, 1.16f, 1.24f, 1.32f, 0.4f, 1.48f},
     0.5f,
     0.5f},
};

class TrailCullingTest : public gl_test::GlTest {
 protected:
  static void SetUpTestSuite() {
    if (!testing_support::useGlTestContext()) return;
    const std::string source = fx::expandInclude(cloneweave::trailSource, "//#include look", cloneweave::lookSource);
    program_ = std::make_unique<fx::ShaderProgram>();
    // With the effect's own vertex stage, which draws the full triangle unless told
    // to draw tiles.
    program_->build(source.c_str(), "cloneweave_trail", cloneweave::trailTilesVertexSource);
    // As the effect builds them: each copy's map from "uMap" and "uPlace" alone, one
    // program per look, and one more per look that reads sharp copies once.
    for (int index = 0; index < cloneweave::kTrailPrograms; ++index) {
      auto& effectProgram = effectPrograms_[static_cast<std::size_t>(index)];
      effectProgram = std::make_unique<fx::ShaderProgram>();
      effectProgram->build(cloneweave::effectTrailSource(index).c_str(), "cloneweave_trail",
                           cloneweave::trailTilesVertexSource);
    }
  }

  static void TearDownTestSuite() {
    if (program_ && testing_support::useGlTestContext()) program_->release();
    program_.reset();
    for (auto& effectProgram : effectPrograms_) {
      if (effectProgram && testing_support::useGlTestContext()) effectProgram->release();
      effectProgram.reset();
    }
  }

  void SetUp() override {
    GlTest::SetUp();
    ASSERT_TRUE(program_ && program_->id() != 0) << (program_ ? program_->log() : std::string());
    for (const auto& effectProgram : effectPrograms_)
      ASSERT_TRUE(effectProgram && effectProgram->id() != 0) << (effectProgram ? effectProgram->log() : "");
    ASSERT_TRUE(pass_.build());
    ASSERT_TRUE(mask_.build());
    ASSERT_TRUE(drawState_.createObjects());
    // Outside a frame nothing binds the draw state's vertex array for its draws.
    fx::glProcs.glBindVertexArray(drawState_.vertexArray());
    const std::vector<std::vector<Rgba>> layers = sceneLayers();
    history_.ensure(kWidth, kHeight, kLayers, GL_RGBA8);
    occupancy_.ensure(kTilesX, kTilesY, kLayers, GL_R8);
    ASSERT_NE(history_.texture(), 0u);
    ASSERT_NE(occupancy_.texture(), 0u);
    for (int l = 0; l < kLayers; ++l) {
      ASSERT_TRUE(testing_support::uploadLayer(history_, l, layers[static_cast<std::size_t>(l)]));
      // Every layer marked first, so that a layer the pass fails to write shows.
      const GLfloat full[] = {1.0f, 1.0f, 1.0f, 1.0f};
      occupancy_.bindLayer(l);
      fx::glProcs.glClearBufferfv(GL_COLOR, 0, full);
      ASSERT_TRUE(pass_.record(drawState_, history_.texture(), occupancy_, l));
    }
    fx::glProcs.glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }

  void TearDown() override {
    target_.release();
    history_.release();
    floatHistory_.release();
    occupancy_.release();
    pass_.release();
    mask_.release();
    drawState_.releaseObjects();
    GlTest::TearDown();
  }

  // The trail as the effect draws it, with the effect's own uniform sending, culled
  // by the effect's copy mask or reading every copy everywhere.
  std::vector<Rgba> render(const Placement& placement, int look, float blur, int order, bool cull, bool turnGiven,
                           const cloneweave::FrontCopy& front = {}, bool tiles = false) {
    cloneweave::CopyTable table;
    for (std::size_t k = 0; k < kCopies; ++k) {
      table.layer[k] = static_cast<float>(k % kLayers);
      table.alpha[k] = 1.0f - 0.1f * static_cast<float>(k);
      table.scale[k] = placement.scale[k];
      table.rotation[k] = placement.rotation[k];
      table.offset[2 * k] = placement.offset[2 * k];
      table.offset[2 * k + 1] = placement.offset[2 * k + 1];
      // The effect sends the turn's (cos, sin), and each copy's map worked out from it;
      // left zero, there is no map and the shaders work the steps out from the rotation.
      if (turnGiven) {
        table.inverseTurn[2 * k] = std::cos(-placement.rotation[k]);
        table.inverseTurn[2 * k + 1] = std::sin(-placement.rotation[k]);
      }
    }
    cloneweave::FrameValues values;
    values.aspect = float(kWidth) / float(kHeight);
    values.look = look;
    values.tint = {1.0f, 0.35f, 0.75f};
    values.pivot = {placement.pivotX, placement.pivotY};
    values.blur = blur;
    values.order = order;
    values.time = 2.5f;
    values.texel = {1.0f / kWidth, 1.0f / kHeight};
    return drawTrail(floatScene_ ? floatHistory_ : history_, occupancy_, values, table, copies_, cull, front, tiles);
  }

  // The trail pass over `history` at its size, with the effect's own uniform sending,
  // culled by the copy mask made from `occupancy` or reading every copy everywhere.
  std::vector<Rgba> drawTrail(const fx::LayeredFrameStore& history, const fx::LayeredFrameStore& occupancy,
                              const cloneweave::FrameValues& values, const cloneweave::CopyTable& table, int copies,
                              bool cull, const cloneweave::FrontCopy& front = {}, bool tiles = false) {
    EXPECT_TRUE(target_.create(history.width(), history.height(), floatScene_ ? GL_RGBA32F : GL_RGBA8, GL_LINEAR,
                               GL_CLAMP_TO_EDGE));
    if (cull) {
      fx::glProcs.glBindVertexArray(drawState_.vertexArray());
      EXPECT_TRUE(mask_.draw(drawState_, occupancy.texture(), occupancy.width(), occupancy.height(), values, table,
                             copies, front));
    }
    const int effectProgram =
        cloneweave::trailProgramIndex(values.look, cloneweave::anyCopyBlurred(values.blur, copies));
    fx::ShaderProgram& program =
        drawEffectProgram_ ? *effectPrograms_[static_cast<std::size_t>(effectProgram)] : *program_;
    program.use();
    uniforms_.locate(program);
    fx::setUniform(uniforms_.hist, 0);
    fx::setUniform(uniforms_.copyMask, 1);
    uniforms_.send(values, table, copies, cull);
    if (!sendMaps_) {
      // The copies' turns alone: the program takes the steps that the maps replace.
      const cloneweave::CopyMaps none;
      fx::setUniformQuads(uniforms_.map, none.matrix.data(), cloneweave::kMaxCopyEntries);
    }
    // Tiles as the effect draws the culled trail: only those the mask gives a copy,
    // over a target that starts transparent.
    fx::setUniform(uniforms_.tiles, tiles ? 1 : 0);
    testing_support::bindTextureUnit(1, GL_TEXTURE_2D_ARRAY, cull ? mask_.texture() : 0);
    testing_support::bindTextureUnit(0, GL_TEXTURE_2D_ARRAY, history.texture());
    std::vector<Rgba> pixels = tiles ? drawTilePoints(program) : testing_support::drawFullscreen(program, target_);
    testing_support::bindTextureUnit(1, GL_TEXTURE_2D_ARRAY, 0);
    testing_support::bindTextureUnit(0, GL_TEXTURE_2D_ARRAY, 0);
    return pixels;
  }

  // The trail program's tiles into target_, as the effect draws them, read back.
  std::vector<Rgba> drawTilePoints(const fx::ShaderProgram& program) {
    const int width = target_.texture().width(), height = target_.texture().height();
    fx::glProcs.glBindVertexArray(drawState_.vertexArray());
    fx::glProcs.glBindFramebuffer(GL_FRAMEBUFFER, target_.framebuffer());
    glViewport(0, 0, width, height);
    program.use();
    drawState_.drawTilePoints(cloneweave::trailPoints(kTilesX, kTilesY), cloneweave::kTrailPointSide, "trail");
    std::vector<Rgba> texels(static_cast<std::size_t>(width) * height);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_FLOAT, texels.data());
    fx::glProcs.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return texels;
  }

  static inline std::unique_ptr<fx::ShaderProgram> program_;
  static inline std::array<std::unique_ptr<fx::ShaderProgram>, cloneweave::kTrailPrograms> effectPrograms_;
  bool drawEffectProgram_ = false;
  bool sendMaps_ = true;
  // The scene in a float history drawn to a float target: filter weights and
  // results unrounded, so that what shows is where each copy is read.
  bool floatScene_ = false;
  // How many of the placement's copies render() draws.
  int copies_ = static_cast<int>(kCopies);
  cloneweave::OccupancyPass pass_;
  cloneweave::CopyMask mask_;
  cloneweave::TrailUniforms uniforms_{};
  fx::DrawState drawState_;
  fx::LayeredFrameStore history_;
  fx::LayeredFrameStore floatHistory_;
  fx::LayeredFrameStore occupancy_;
  fx::RenderTarget target_;
};

// A tile is marked exactly when a texel with alpha above 0 lies in it or in one of
// its eight neighbours, worked out here from the texels themselves.
TEST_F(TrailCullingTest, OccupancyMarksTilesWithinOneTileOfACoveredTexel) {
  const std::vector<std::vector<Rgba>> layers = sceneLayers();
  const std::vector<GLubyte> marks = gl_test::readTexels<GLubyte>(GL_TEXTURE_2D_ARRAY, occupancy_.texture());
  int marked = 0;
  for (int l = 0; l < kLayers; ++l) {
    for (int ty = 0; ty < kTilesY; ++ty) {
      for (int tx = 0; tx < kTilesX; ++tx) {
        bool covered = false;
        for (int y = (ty - 1) * 8; y < (ty + 2) * 8; ++y) {
          for (int x = (tx - 1) * 8; x < (tx + 2) * 8; ++x) {
            if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) continue;
            covered = covered || layers[static_cast<std::size_t>(l)][static_cast<std::size_t>(y * kWidth + x)][3] > 0;
          }
        }
        const std::size_t at = static_cast<std::size_t>(((l * kTilesY + ty) * kTilesX + tx) * 4);
        EXPECT_EQ(marks[at] != 0, covered) << "layer " << l << " tile " << tx << "," << ty;
        marked += covered ? 1 : 0;
      }
    }
  }
  // The scene leaves most tiles empty, or the comparison below would prove little.
  EXPECT_LT(marked, kLayers * kTilesX * kTilesY / 2);
}

// Culling leaves every byte as reading every copy everywhere makes it, for every
// look, blur, order and placement, on faint single texels next to tile edges.
TEST_F(TrailCullingTest, CullingChangesNoByteOfTheTrail) {
  for (const Placement& placement : kPlacements) {
    for (int look = 0; look < 10; ++look) {
      for (float blur : {0.0f, 0.2f, 1.0f}) {
        for (int order : {0, 1}) {
          // Half of the cases with the turn and map given, as the effect sends them.
          const bool turnGiven = (look + order) % 2 == 0;
          const std::vector<Rgba> full = render(placement, look, blur, order, false, turnGiven);
          const std::vector<Rgba> culled = render(placement, look, blur, order, true, turnGiven);
          EXPECT_TRUE(testing_support::texelsMatch(culled, full))
              << placement.name << " look " << look << " blur " << blur << " order " << order;
          EXPECT_TRUE(std::any_of(full.begin(), full.end(), [](const Rgba& t) { return t[3] > 0.0f; }))
              << placement.name << " look " << look;
        }
      }
    }
  }
}

// The effect's program, which takes every copy's map from "uMap" and "uPlace", draws
// what the program that chooses at run time draws when given the map: turned and unturned
// copies, every look and order, culled as the effect draws.
// The effect draws with the program for its look, and while no copy is blurred with
// one that reads each copy once. Both draw what the program choosing at run time
// draws, bit for bit: unblurred, blurred, and "Blur Older" just under and just over
// where the oldest of five copies, the disc, starts to blur (0.0599 x 6 x 5/6 =
// 0.2995; 0.0601 gives 0.3005).
TEST_F(TrailCullingTest, TheEffectsProgramDrawsWhatTheRunTimeChoiceDraws) {
  copies_ = 5;
  for (const Placement& placement : kPlacements) {
    for (int look = 0; look < 10; ++look) {
      for (float blur : {0.0f, 0.0599f, 0.0601f, 0.2f}) {
        for (int order : {0, 1}) {
          SCOPED_TRACE(testing::Message()
                       << placement.name << " look " << look << " blur " << blur << " order " << order);
          drawEffectProgram_ = false;
          const std::vector<Rgba> runTime = render(placement, look, blur, order, true, true, {}, true);
          drawEffectProgram_ = true;
          EXPECT_TRUE(
              testing_support::texelsMatch(render(placement, look, blur, order, true, true, {}, true), runTime));
        }
      }
    }
  }
}

// Where the live front copy has opacity exactly 1 the final pass shows none of the
// trail, so the copy mask leaves those tiles empty. The final picture must not
// change by any amount: drawn from the trail with and without that, on a float
// target, for both keys that allow it and both front copies that are drawn, with an
// input of its own size and used fraction, opaque but for a soft hole and single
// texels of alpha 254 (each keeps the tiles whose output reads it).
class FrontCoverTest : public TrailCullingTest {
 protected:
  static constexpr int kInputWidth = 203, kInputHeight = 131;
  static constexpr float kMaxU = 0.9f, kMaxV = 0.85f;
  static constexpr int kOutputWidth = 300, kOutputHeight = 170;

  void TearDown() override {
    final_.release();
    input_.release();
    trail_.release();
    output_.release();
    TrailCullingTest::TearDown();
  }

  static std::vector<Rgba> inputPicture() {
    std::vector<Rgba> texels;
    Lcg random{11u};
    for (int y = 0; y < kInputHeight; ++y) {
      for (int x = 0; x < kInputWidth; ++x) {
        const float d = std::hypot(x + 0.5f - 60.0f, y + 0.5f - 70.0f);
        int alpha = static_cast<int>(std::lround(std::fmin(std::fmax((d - 25.0f) * 30.0f, 0.0f), 255.0f)));
        if (random.next(900) == 0) alpha = 254;
        texels.push_back(texel(alpha, random));
      }
    }
    return texels;
  }

  std::vector<Rgba> finalPicture(const std::vector<Rgba>& trail, int matte, float glow, float maxU = kMaxU,
                                 float maxV = kMaxV) {
    trail_.release();
    EXPECT_TRUE(testing_support::makeTexture(trail_, kWidth, kHeight, GL_RGBA8, trail, GL_LINEAR));
    final_.use();
    auto at = [&](const char* name) { return final_.uniformLocation(name); };
    fx::setUniform(at("uIn"), 0);
    fx::setUniform(at("uTrail"), 1);
    fx::setUniform(at("uMaxUV"), maxU, maxV);
    fx::setUniform(at("uMatte"), matte);
    fx::setUniform(at("uThr"), 0.25f);
    fx::setUniform(at("uSoft"), 0.08f);
    fx::setUniform(at("uBg"), 3);
    fx::setUniform(at("uLook"), 1);
    fx::setUniform(at("uTint"), 0.9f, 0.1f, 0.3f);
    fx::setUniform(at("uTime"), 2.5f);
    fx::setUniform(at("uOldestFront"), 0);
    fx::setUniform(at("uGlow"), glow);
    fx::setUniform(at("uMix"), 0.8f);
    testing_support::bindTextureUnit(1, GL_TEXTURE_2D, trail_.id());
    testing_support::bindTextureUnit(0, GL_TEXTURE_2D, input_.id());
    std::vector<Rgba> picture = testing_support::drawFullscreen(final_, output_);
    testing_support::bindTextureUnit(1, GL_TEXTURE_2D, 0);
    testing_support::bindTextureUnit(0, GL_TEXTURE_2D, 0);
    return picture;
  }

  fx::ShaderProgram final_;
  fx::Texture input_;
  fx::Texture trail_;
  fx::RenderTarget output_;
};

TEST_F(FrontCoverTest, LeavingOutWhatTheFrontCopyHidesChangesNoPixel) {
  ASSERT_TRUE(testing_support::makeTexture(input_, kInputWidth, kInputHeight, GL_RGBA8, inputPicture(), GL_LINEAR));
  ASSERT_TRUE(output_.create(kOutputWidth, kOutputHeight, GL_RGBA32F, GL_NEAREST, GL_CLAMP_TO_EDGE));
  for (int variant : {0, 1}) {
    final_.release();
    const std::string source = cloneweave::finalVariantSource(variant);
    ASSERT_TRUE(final_.build(source.c_str(), "cloneweave_final")) << final_.log();
    for (int matte : {0, 5}) {
      for (const Placement& placement : {kPlacements[0], kPlacements[3]}) {
        SCOPED_TRACE(testing::Message() << "front variant " << variant << " key " << matte << " " << placement.name);
        ASSERT_TRUE(cloneweave::frontCopyCovers(variant, 0, matte));
        const cloneweave::FrontCopy front{input_.id(), kMaxU, kMaxV, matte, true};
        const std::vector<Rgba> full = render(placement, 1, 0.2f, 0, true, true);
        const std::vector<Rgba> covered = render(placement, 1, 0.2f, 0, true, true, front);
        // The cover did leave out trail texels, or this would prove nothing.
        int leftOut = 0;
        for (std::size_t i = 0; i < full.size(); ++i) leftOut += full[i][3] > 0.0f && covered[i][3] == 0.0f;
        EXPECT_GT(leftOut, 0);
        for (float glow : {0.0f, 0.5f}) {
          const std::vector<Rgba> want = finalPicture(full, matte, glow);
          EXPECT_TRUE(testing_support::texelsMatch(finalPicture(covered, matte, glow), want)) << "glow " << glow;
        }
      }
    }
  }
  EXPECT_FALSE(cloneweave::frontCopyCovers(2, 0, 0)) << "a hidden front copy hides nothing";
  EXPECT_FALSE(cloneweave::frontCopyCovers(0, 1, 0)) << "the oldest copy in front covers the live one";
  EXPECT_FALSE(cloneweave::frontCopyCovers(0, 0, 3)) << "a screen key's matte is not known to be 1";
}

// The cover of "Input Alpha (keyed)" reads the input's alpha by blocks of
// kOpaqueBlock x kOpaqueBlock texels. Over an input opaque but for one texel of alpha
// 254, the tiles whose output reads that texel must keep their copies: the texel at
// each edge of a block, in the texture's last row and column (odd sizes, so that the
// last block is cut short) and in the last row and column the used fraction reaches.
// The trail is one copy of an opaque layer, so that it shows under every output pixel
// and a tile wrongly left out changes the final picture.
TEST_F(FrontCoverTest, AFaintTexelAtABlocksEdgeKeepsTheTilesThatReadIt) {
  struct Case {
    const char* name;
    int width, height;
    float maxU, maxV;
    int x, y;
  };
  const Case cases[] = {
      {"last column", 203, 131, 1.0f, 1.0f, 202, 57},
      {"last row", 203, 131, 1.0f, 1.0f, 95, 130},
      {"last texel", 203, 131, 1.0f, 1.0f, 202, 130},
      {"a block's last row and column", 203, 131, 1.0f, 1.0f, 79, 71},
      {"a block's first row and column", 203, 131, 1.0f, 1.0f, 80, 72},
      {"the first texel", 203, 131, 1.0f, 1.0f, 0, 0},
      {"the used fraction's last column", 203, 131, kMaxU, kMaxV, 182, 40},
      {"the used fraction's last row", 203, 131, kMaxU, kMaxV, 120, 111},
      {"a last block of one texel", 9, 9, 1.0f, 1.0f, 8, 8},
  };
  Lcg random{5u};
  std::vector<Rgba> layer;
  for (int i = 0; i < kWidth * kHeight; ++i) layer.push_back(texel(255, random));
  fx::LayeredFrameStore solid, solidOccupancy;
  solid.ensure(kWidth, kHeight, 1, GL_RGBA8);
  solidOccupancy.ensure(kTilesX, kTilesY, 1, GL_R8);
  ASSERT_TRUE(testing_support::uploadLayer(solid, 0, layer));
  ASSERT_TRUE(pass_.record(drawState_, solid.texture(), solidOccupancy, 0));
  cloneweave::FrameValues values;
  values.aspect = float(kWidth) / float(kHeight);
  values.pivot = {0.5f, 0.5f};
  values.texel = {1.0f / kWidth, 1.0f / kHeight};
  cloneweave::CopyTable table;
  table.alpha[0] = 0.9f;
  table.scale[0] = 1.0f;
  table.inverseTurn[0] = 1.0f;
  ASSERT_TRUE(output_.create(kOutputWidth, kOutputHeight, GL_RGBA32F, GL_NEAREST, GL_CLAMP_TO_EDGE));
  ASSERT_TRUE(final_.build(cloneweave::finalVariantSource(0).c_str(), "cloneweave_final")) << final_.log();
  const std::vector<Rgba> full = drawTrail(solid, solidOccupancy, values, table, 1, true);
  ASSERT_TRUE(std::all_of(full.begin(), full.end(), [](const Rgba& t) { return t[3] > 0.0f; }));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Rgba> picture;
    for (int y = 0; y < c.height; ++y) {
      for (int x = 0; x < c.width; ++x) picture.push_back(texel(x == c.x && y == c.y ? 254 : 255, random));
    }
    input_.release();
    ASSERT_TRUE(testing_support::makeTexture(input_, c.width, c.height, GL_RGBA8, picture, GL_LINEAR));
    const cloneweave::FrontCopy front{input_.id(), c.maxU, c.maxV, 0, true};
    const std::vector<Rgba> covered = drawTrail(solid, solidOccupancy, values, table, 1, true, front);
    // The cover did leave out trail texels, or this would prove nothing.
    EXPECT_TRUE(std::any_of(covered.begin(), covered.end(), [](const Rgba& t) { return t[3] == 0.0f; }));
    EXPECT_TRUE(testing_support::texelsMatch(finalPicture(covered, 0, 0.0f, c.maxU, c.maxV),
                                             finalPicture(full, 0, 0.0f, c.maxU, c.maxV)));
  }
  solid.release();
  solidOccupancy.release();
}

// The culled trail drawn as the effect draws it, only the tiles the copy mask gives a
// copy, is the trail drawn over the whole target, to the last bit.
TEST_F(TrailCullingTest, TilesWithoutACopyAreLeftTransparentAndTheRestDrawnAlike) {
  int mostEmpty = 0;
  for (const Placement& placement : kPlacements) {
    for (int look : {0, 7, 9}) {
      for (int order : {0, 1}) {
        SCOPED_TRACE(testing::Message() << placement.name << " look " << look << " order " << order);
        const std::vector<Rgba> whole = render(placement, look, 1.0f, order, true, true);
        const std::vector<Rgba> tiled = render(placement, look, 1.0f, order, true, true, {}, true);
        EXPECT_TRUE(testing_support::texelsMatch(tiled, whole));
        const std::vector<GLubyte> mask = gl_test::readTexels<GLubyte>(GL_TEXTURE_2D_ARRAY, mask_.texture());
        int empty = 0;
        for (std::size_t i = 0; i < mask.size(); i += 4)
          empty += (mask[i] | mask[i + 1] | mask[i + 2] | mask[i + 3]) == 0;
        mostEmpty = std::max(mostEmpty, empty);
      }
    }
  }
  // Some mask leaves many tiles out, or the comparison would prove little.
  EXPECT_GT(mostEmpty, kTilesX * kTilesY / 8);
}

// Where fragment (x, y) reads copy k of `placement`, in double precision: offset and
// pivot off, x by the aspect, the inverse turn (its cos and sin as the table gives
// them to the program, in float), x back, the scale (at least 0.05) undone, the
// pivot back on.
std::array<double, 2> exactSourcePoint(const Placement& placement, std::size_t k, int x, int y) {
  const double aspect = double(kWidth) / double(kHeight);
  const double c = std::cos(-placement.rotation[k]), s = std::sin(-placement.rotation[k]);
  const double px = ((x + 0.5) / kWidth - placement.offset[2 * k] - placement.pivotX) * aspect;
  const double py = (y + 0.5) / kHeight - placement.offset[2 * k + 1] - placement.pivotY;
  const double scale = std::max(double(placement.scale[k]), 0.05);
  return {(c * px - s * py) / aspect / scale + placement.pivotX, (s * px + c * py) / scale + placement.pivotY};
}

// The trail worked out in double precision from the scene's texels, for "Original"
// (look 0) and "Mono" (look 4) unblurred: each copy's exact source point, the
// bilinear sample GL_LINEAR takes between texel centres (clamped at the edges), the
// look, the fade and the composite in the program's order. 0 to 255 per component.
std::vector<std::array<double, 4>> exactTrail(const Placement& placement, int look, int order) {
  const std::vector<std::vector<Rgba>> layers = sceneLayers();
  std::vector<std::array<double, 4>> trail(static_cast<std::size_t>(kWidth) * kHeight);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      std::array<double, 4> o{0, 0, 0, 0};
      for (int n = 0; n < int(kCopies); ++n) {
        // Newest in front lays the oldest copy down first.
        const std::size_t k = static_cast<std::size_t>(order == 0 ? int(kCopies) - 1 - n : n);
        const auto [u, v] = exactSourcePoint(placement, k, x, y);
        if (u < 0 || v < 0 || u > 1 || v > 1) continue;
        const std::vector<Rgba>& layer = layers[k % kLayers];
        const double fx = u * kWidth - 0.5, fy = v * kHeight - 0.5;
        const int i = int(std::floor(fx)), j = int(std::floor(fy));
        const double tx = fx - i, ty = fy - j;
        auto at = [&](int a, int b, int ch) {
          return double(layer[static_cast<std::size_t>(std::clamp(b, 0, kHeight - 1) * kWidth +
                                                       std::clamp(a, 0, kWidth - 1))][ch]);
        };
        std::array<double, 4> h{};
        for (int ch = 0; ch < 4; ++ch) {
          const double bottom = at(i, j, ch) + (at(i + 1, j, ch) - at(i, j, ch)) * tx;
          const double top = at(i, j + 1, ch) + (at(i + 1, j + 1, ch) - at(i, j + 1, ch)) * tx;
          h[ch] = bottom + (top - bottom) * ty;
        }
        if (h[3] <= 0.002) continue;
        const double age = double(k + 1) / double(kCopies + 1);
        const double alpha = h[3] * (1.0 - 0.1 * double(k));
        const double luma = (0.2126 * h[0] + 0.7152 * h[1] + 0.0722 * h[2]) / h[3];
        for (int ch = 0; ch < 3; ++ch) {
          const double colour = look == 0 ? h[ch] / h[3] * (1.0 - 0.28 * age) : luma * (1.0 - 0.5 * age);
          o[ch] = std::clamp(colour, 0.0, 1.0) * alpha + o[ch] * (1.0 - alpha);
        }
        o[3] = alpha + o[3] * (1.0 - alpha);
      }
      for (double& value : o) value *= 255.0;
      trail[static_cast<std::size_t>(y * kWidth + x)] = o;
    }
  }
  return trail;
}

// Each copy's map given whole (p = M (gl_FragCoord - from) + shift, worked out on
// the CPU) rounds differently from the steps it replaces (offset, aspect, turn,
// scale, pivot in float per fragment). Where each copy is read shows in a float
// history that holds each texel centre's own coordinates, read back from a float
// target through "Original" (one copy, opaque: the coordinates times 1 - 0.28 x
// 1/2): every source point of the map lies within a few roundings of the exact
// one, where the steps' stray further for the smallest copy. From the 8-bit scene
// into the 8-bit target, as the effect draws, a byte changes only where a source
// point moved across one of the filter's weight steps (llvmpipe weighs texels in
// 1/256ths): every byte that changes is at least as close to the trail worked out
// in double precision as before, and no byte anywhere is further from it than the
// steps' furthest.
TEST_F(TrailCullingTest, TheMapGivenWholeIsAtLeastAsCloseToTheExactTrailAsTheSteps) {
  std::vector<Rgba> ramp;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) ramp.push_back({(x + 0.5f) / kWidth, (y + 0.5f) / kHeight, 0.0f, 1.0f});
  }
  floatHistory_.ensure(kWidth, kHeight, kLayers, GL_RGBA32F);
  ASSERT_TRUE(testing_support::uploadLayer(floatHistory_, 0, ramp));
  floatScene_ = true;
  double worstSteps = 0;
  for (const Placement& placement : kPlacements) {
    for (std::size_t k = 0; k < kCopies; ++k) {
      SCOPED_TRACE(testing::Message() << placement.name << " copy " << k);
      cloneweave::CopyTable table;
      table.alpha[0] = 1.0f;
      table.scale[0] = placement.scale[k];
      table.rotation[0] = placement.rotation[k];
      table.offset[0] = placement.offset[2 * k];
      table.offset[1] = placement.offset[2 * k + 1];
      table.inverseTurn[0] = std::cos(-placement.rotation[k]);
      table.inverseTurn[1] = std::sin(-placement.rotation[k]);
      cloneweave::FrameValues values;
      values.aspect = float(kWidth) / float(kHeight);
      values.pivot = {placement.pivotX, placement.pivotY};
      values.texel = {1.0f / kWidth, 1.0f / kHeight};
      sendMaps_ = false;
      const std::vector<Rgba> steps = drawTrail(floatHistory_, occupancy_, values, table, 1, false);
      sendMaps_ = true;
      const std::vector<Rgba> mapped = drawTrail(floatHistory_, occupancy_, values, table, 1, false);
      double stepsWorst = 0, mappedWorst = 0;
      int inside = 0;
      for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
          const auto [u, v] = exactSourcePoint(placement, k, x, y);
          // Between the outermost texel centres the ramp is the coordinate itself.
          const double margin = 0.51;
          if (u < margin / kWidth || v < margin / kHeight || u > 1 - margin / kWidth || v > 1 - margin / kHeight)
            continue;
          ++inside;
          const std::size_t at = static_cast<std::size_t>(y * kWidth + x);
          const double shade = 1.0 - 0.28 * 0.5;
          const double stepsOff = std::hypot(steps[at][0] - u * shade, steps[at][1] - v * shade);
          const double mappedOff = std::hypot(mapped[at][0] - u * shade, mapped[at][1] - v * shade);
          stepsWorst = std::max(stepsWorst, stepsOff);
          mappedWorst = std::max(mappedWorst, mappedOff);
        }
      }
      ASSERT_GT(inside, 0);
      // Within a few roundings of the coordinates (their last bit at 1/2 is 6e-8):
      // the steps' points stray to 8e-7 at the 5 % scale floor.
      EXPECT_LT(mappedWorst, 2.5e-7);
      worstSteps = std::max(worstSteps, stepsWorst);
    }
  }
  floatScene_ = false;
  // The scene does reach where the steps round worse, or the bound above would say little.
  EXPECT_GT(worstSteps, 2.5e-7);

  int changedBytes = 0;
  for (const Placement& placement : kPlacements) {
    for (int look : {0, 4}) {
      for (int order : {0, 1}) {
        SCOPED_TRACE(testing::Message() << placement.name << " look " << look << " order " << order);
        const std::vector<std::array<double, 4>> exact = exactTrail(placement, look, order);
        sendMaps_ = false;
        const std::vector<Rgba> steps = render(placement, look, 0.0f, order, false, true);
        sendMaps_ = true;
        const std::vector<Rgba> mapped = render(placement, look, 0.0f, order, false, true);
        double stepsWorst = 0, mappedWorst = 0;
        for (std::size_t i = 0; i < 4 * steps.size(); ++i) {
          const double want = exact[i / 4][i % 4];
          const double stepsByte = std::lround(steps[i / 4][i % 4] * 255.0f);
          const double mappedByte = std::lround(mapped[i / 4][i % 4] * 255.0f);
          stepsWorst = std::max(stepsWorst, std::fabs(stepsByte - want));
          mappedWorst = std::max(mappedWorst, std::fabs(mappedByte - want));
          if (stepsByte == mappedByte) continue;
          ++changedBytes;
          EXPECT_LE(std::fabs(mappedByte - want), std::fabs(stepsByte - want))
              << "texel " << i / 4 << " component " << i % 4 << ": " << stepsByte << " to " << mappedByte << ", exact "
              << want;
        }
        EXPECT_LE(mappedWorst, stepsWorst);
      }
    }
  }
  // Some bytes did change, or the comparison would prove nothing.
  EXPECT_GT(changedBytes, 0);
}

// A square of tiles whose only copy lies in its last row or last column is drawn: a
// copy pushed so far up and right that its frame begins inside that row and column
// gives the tiles before them no copy, so they alone keep the square. Once inside
// the target (the squares' last tiles 7) and once at its edge, where the squares are
// cut short (tiles 19 and 11 of 20 x 12).
TEST_F(TrailCullingTest, ASquareWhoseCopyLiesOnlyInItsLastRowOrColumnIsDrawn) {
  constexpr int kBlock = 24, kLayer = 2;
  std::vector<Rgba> block(static_cast<std::size_t>(kWidth) * kHeight, Rgba{0, 0, 0, 0});
  for (int y = 0; y < kBlock; ++y) {
    for (int x = 0; x < kBlock; ++x)
      block[static_cast<std::size_t>(y * kWidth + x)] = testing_support::rgbaBytes(200, 9 * x, 9 * y, 255);
  }
  ASSERT_TRUE(testing_support::uploadLayer(history_, kLayer, block));
  fx::glProcs.glBindVertexArray(drawState_.vertexArray());
  ASSERT_TRUE(pass_.record(drawState_, history_.texture(), occupancy_, kLayer));
  fx::glProcs.glBindFramebuffer(GL_FRAMEBUFFER, 0);

  const struct {
    const char* name;
    float shiftX, shiftY;  // trail texels
    int tileX, tileY;      // the last column and row of the square the copy begins in
  } cases[] = {{"inside the target", 60.5f, 60.5f, 7, 7}, {"at the target's edge", 156.5f, 88.5f, 19, 11}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    cloneweave::CopyTable table;
    table.layer[0] = static_cast<float>(kLayer);
    table.alpha[0] = 1.0f;
    table.scale[0] = 1.0f;
    table.offset[0] = c.shiftX / kWidth;
    table.offset[1] = c.shiftY / kHeight;
    table.inverseTurn[0] = 1.0f;
    cloneweave::FrameValues values;
    values.aspect = float(kWidth) / float(kHeight);
    values.texel = {1.0f / kWidth, 1.0f / kHeight};
    const std::vector<Rgba> whole = drawTrail(history_, occupancy_, values, table, 1, true);
    const std::vector<Rgba> tiled = drawTrail(history_, occupancy_, values, table, 1, true, {}, true);

    // What makes the case: the copy shows in the tile, and the square's tiles before its
    // last row and column hold no copy.
    const std::vector<GLubyte> mask = gl_test::readTexels<GLubyte>(GL_TEXTURE_2D_ARRAY, mask_.texture());
    const int firstX = c.tileX / cloneweave::kTrailPointTiles * cloneweave::kTrailPointTiles;
    const int firstY = c.tileY / cloneweave::kTrailPointTiles * cloneweave::kTrailPointTiles;
    for (int ty = firstY; ty <= c.tileY; ++ty) {
      for (int tx = firstX; tx <= c.tileX; ++tx) {
        const bool kept = mask[static_cast<std::size_t>((ty * kTilesX + tx) * 4)] != 0;
        EXPECT_EQ(kept, tx == c.tileX && ty == c.tileY) << "mask tile " << tx << "," << ty;
      }
    }
    int shown = 0;
    for (int y = c.tileY * 8; y < std::min((c.tileY + 1) * 8, kHeight); ++y) {
      for (int x = c.tileX * 8; x < (c.tileX + 1) * 8; ++x)
        shown += whole[static_cast<std::size_t>(y * kWidth + x)][3] > 0.0f;
    }
    EXPECT_GT(shown, 0);
    EXPECT_TRUE(testing_support::texelsMatch(tiled, whole));
  }
}

// Growth of a ring that has already wrapped, with the trail culled: every kept frame
// has to arrive in its new layer together with its own occupancy. A kept frame given
// another frame's tiles is culled where its subject is.
class RingGrowthCullingTest : public TrailCullingTest {
 protected:
  void TearDown() override {
    ring_.release();
    TrailCullingTest::TearDown();
  }

  // Frame f: a 10-texel square in a cell of its own on a grid of 8 x 3 cells, 20 and
  // 30 texels apart, far enough that no two frames' occupancies cover each other's square.
  static std::vector<Rgba> framePicture(int f) {
    std::vector<Rgba> texels(static_cast<std::size_t>(kWidth) * kHeight, Rgba{0, 0, 0, 0});
    const int cell = f % 24, left = (cell % 8) * 20 + 5, bottom = (cell / 8) * 30 + 10;
    const Rgba colour = testing_support::rgbaBytes(40 + f * 73 % 200, 40 + f * 151 % 200, 40 + f * 29 % 200, 255);
    for (int y = bottom; y < bottom + 10; ++y) {
      for (int x = left; x < left + 10; ++x) texels[static_cast<std::size_t>(y * kWidth + x)] = colour;
    }
    return texels;
  }

  static cloneweave::HistorySizing sizingFor(float copies, float delay) {
    cloneweave::SizingInputs inputs;
    inputs.outputWidth = kWidth;
    inputs.outputHeight = kHeight;
    inputs.copies = copies;
    inputs.delay = delay;
    return cloneweave::computeHistorySizing(inputs);
  }

  // The effect's sizing step: the ring as the settings want it, grown or made anew.
  void sizeRing(const cloneweave::HistorySizing& sizing) {
    cloneweave::StoreShape shape;
    if (ring_.store().texture() != 0) shape = {ring_.store().width(), ring_.store().height(), ring_.store().layers()};
    const cloneweave::RingPlan plan = cloneweave::planRing(sizing, shape);
    if (plan.action == cloneweave::RingAction::Grow) ring_.grow(plan.layers, 0);
    if (plan.action == cloneweave::RingAction::Allocate) ring_.allocate(plan.width, plan.height, plan.layers);
    ASSERT_EQ(ring_.layers(), sizing.requiredCapacity);
    ASSERT_NE(ring_.occupancy().texture(), 0u);
  }

  // A capture as the effect makes one: the frame into the next layer, then its occupancy.
  void capture(int f) {
    const int layer = ring_.advance();
    ASSERT_TRUE(testing_support::uploadLayer(ring_.store(), layer, framePicture(f)));
    fx::glProcs.glBindVertexArray(drawState_.vertexArray());
    ASSERT_TRUE(pass_.record(drawState_, ring_.store().texture(), ring_.occupancy(), layer));
  }

  // This frame's trail as the effect lays out the copies over the ring.
  std::vector<Rgba> ringTrail(const cloneweave::HistorySizing& sizing, bool cull) {
    cloneweave::FrameValueInputs valueInputs;
    valueInputs.spacing = 0.03f;
    valueInputs.outputWidth = kWidth;
    valueInputs.outputHeight = kHeight;
    valueInputs.historyWidth = kWidth;
    valueInputs.historyHeight = kHeight;
    const cloneweave::FrameValues values = cloneweave::computeFrameValues(valueInputs);
    cloneweave::CopyInputs copyInputs;
    copyInputs.copyCount = sizing.copyCount;
    copyInputs.copyStride = cloneweave::copyStrideForLayers(sizing, ring_.layers());
    copyInputs.ring = ring_.position();
    copyInputs.layers = ring_.layers();
    const cloneweave::CopyTable table = cloneweave::computeCopyTable(values, copyInputs);
    const int copies = cloneweave::drawnCopyCount(sizing.copyCount, ring_.count());
    return drawTrail(ring_.store(), ring_.occupancy(), values, table, copies, cull);
  }

  cloneweave::FrameHistory ring_;
};

// "Copies" or "Delay" raised once the 16-layer ring has overwritten its oldest
// layers, with the newest frame in a middle layer, so that growth moves every kept
// frame to another layer index than it had.
TEST_F(RingGrowthCullingTest, AfterGrowingAWrappedRingTheCulledTrailIsTheFullRead) {
  const struct {
    const char* name;
    float copiesBefore, delayBefore;
    float copiesAfter, delayAfter;
    int capturesBefore;
  } cases[] = {
      {"Copies 6 to 12", 6.0f, 0.067f, 12.0f, 0.067f, 21},
      {"Delay 0.067 to 0.2", 6.0f, 0.067f, 6.0f, 0.2f, 27},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ring_.release();
    const cloneweave::HistorySizing before = sizingFor(c.copiesBefore, c.delayBefore);
    int f = 0;
    for (; f < c.capturesBefore; ++f) {
      sizeRing(before);
      capture(f);
    }
    ASSERT_EQ(ring_.layers(), 16);
    ASSERT_NE(ring_.position().writeIndex, 15) << "growth would keep every frame in its layer";

    const cloneweave::HistorySizing after = sizingFor(c.copiesAfter, c.delayAfter);
    ASSERT_GT(after.requiredCapacity, 16);
    for (int frame = 0; frame < 3; ++frame, ++f) {
      sizeRing(after);
      capture(f);
      const std::vector<Rgba> full = ringTrail(after, false);
      EXPECT_TRUE(testing_support::texelsMatch(ringTrail(after, true), full))
          << "frame " << frame << " after the growth";
      EXPECT_TRUE(std::any_of(full.begin(), full.end(), [](const Rgba& t) { return t[3] > 0.0f; }));
    }
  }
}

}  // namespace
