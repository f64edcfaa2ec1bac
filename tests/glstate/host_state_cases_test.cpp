// Host states that hosts are known to leave, each run from fresh instances under
// the GL-state fuzzer: the same pixels as from a clean state, and the host's state
// handed back. Many copies far apart, so that the history and the trail show.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/gl_test_context.h"
#include "tools/hosting/gl_state_fuzzer.h"
#include "tools/hosting/host_session.h"

namespace {

struct ItemSetting {
  const char* item;
  std::size_t choice;  // index into the item's choices; 0 is GL's default
};

struct HostStateCase {
  const char* label;
  std::vector<ItemSetting> settings;
};

void PrintTo(const HostStateCase& c, std::ostream* out) { *out << c.label; }

const HostStateCase kCases[] = {
    // A texture allocation without pixels reads from a bound unpack buffer.
    {"PixelUnpackBufferBound", {{"pixel unpack buffer", 1}}},
    {"UnpackRowsSkipped", {{"unpack row length", 2}, {"unpack skip rows", 1}, {"unpack alignment", 3}}},
    {"PolygonModeLine", {{"polygon mode", 1}}},
    {"ReadFramebufferApart", {{"read framebuffer", 1}}},
    {"DrawFramebufferIsAnother", {{"draw framebuffer", 1}, {"read framebuffer", 2}}},
    {"HostTextureOnUnit2", {{"2D texture on unit 2", 1}}},
    {"HostTexturesOnTheUnitsInUse",
     {{"2D texture on unit 0", 1}, {"2D-array texture on unit 0", 1}, {"2D texture on unit 1", 2},
      {"rectangle texture on unit 1", 1}, {"active texture unit", 5}}},
    // Sampler objects override the filter and wrap of whatever is bound on their unit.
    {"HostSamplersOnUnits0And1", {{"sampler on unit 0", 1}, {"sampler on unit 1", 2}}},
    // A mipmapped minifying filter on an input with one level: incomplete unless
    // the plugin samples through a sampler of its own.
    {"InputMinFilterAsksForMipmaps", {{"input texture min filter", 5}}},
    {"InputFilteredNearestAndRepeated",
     {{"input texture min filter", 1}, {"input texture mag filter", 1}, {"input texture wrap s", 1},
      {"input texture wrap t", 2}}},
    {"InputSwizzledAndLevelLimited", {{"input texture swizzle", 1}, {"input texture base and max level", 1}}},
    {"RasterizerDiscard", {{"rasterizer discard", 1}}},
    {"ClipDistancesOn", {{"clip distance 0", 1}, {"clip distance 7", 1}}},
    {"LogicOpXor", {{"colour logic op", 1}, {"logic op", 1}}},
    {"ScissorDepthStencilCull",
     {{"scissor test", 1}, {"scissor box", 2}, {"depth test", 1}, {"depth func", 1}, {"stencil test", 1},
      {"stencil func (func, ref, mask)", 1}, {"cull face", 1}, {"cull face mode", 2}}},
    {"ColourMaskAndBlending",
     {{"colour mask", 1}, {"blend", 1}, {"blend func (src rgb, dst rgb, src alpha, dst alpha)", 2},
      {"blend equation (rgb, alpha)", 1}, {"blend colour", 1}}},
    {"DitherOffSrgbOnSampleCoverage",
     {{"dither", 1}, {"framebuffer sRGB", 1}, {"sample alpha to coverage", 1}, {"sample coverage", 1},
      {"sample mask", 1}, {"sample mask value", 1}, {"multisample", 1}}},
    {"ProgramVertexArrayBuffers",
     {{"current program", 1}, {"vertex array", 1}, {"array buffer", 1}, {"pixel pack buffer", 1},
      {"pack alignment", 1}}},
    {"OutputDrawsToItsSecondBuffer", {{"host framebuffer draw buffers", 1}, {"host framebuffer read buffer", 1}}},
};

class HostStateCases : public ::testing::TestWithParam<HostStateCase> {
 protected:
  static constexpr int kFrames = 6;

  void SetUp() override {
    ASSERT_TRUE(testing_support::useGlTestContext());
    std::string error;
    host = hosting::Host::open(ORVAN_MODULE_PATH, error);
    ASSERT_NE(host, nullptr) << error;
    hosting::FuzzSettings settings;
    settings.framesPerState = kFrames;
    fuzzer = hosting::GlStateFuzzer::create(*host, settings, error);
    ASSERT_NE(fuzzer, nullptr) << error;
  }

  void TearDown() override {
    fuzzer.reset();
    host.reset();
  }

  hosting::HostState stateOf(const std::vector<ItemSetting>& settings) {
    hosting::HostState state;
    const auto& table = fuzzer->table();
    for (std::size_t i = 0; i < table.size(); ++i) {
      for (const ItemSetting& setting : settings) {
        if (table[i].name != setting.item) continue;
        EXPECT_LT(setting.choice, table[i].choices.size()) << setting.item;
        state.choices.push_back({i, setting.choice});
      }
    }
    EXPECT_EQ(state.choices.size(), settings.size()) << "an item name is not in the table";
    return state;
  }

  std::vector<hosting::ParameterWrite> manyCopiesFarApart() {
    std::vector<hosting::ParameterWrite> writes;
    for (const auto& parameter : host->metadata().parameters) {
      if (parameter.name == "Copies") writes.push_back({parameter.index, 20.0f});
      if (parameter.name == "Spacing") writes.push_back({parameter.index, 0.3f});
    }
    EXPECT_EQ(writes.size(), 2u);
    return writes;
  }

  std::unique_ptr<hosting::Host> host;
  std::unique_ptr<hosting::GlStateFuzzer> fuzzer;
};

TEST_P(HostStateCases, SamePixelsAsFromACleanStateAndTheStateHandedBack) {
  const hosting::HostState state = stateOf(GetParam().settings);
  const hosting::StateVerdict verdict = fuzzer->trial(state, manyCopiesFarApart());
  EXPECT_TRUE(verdict.passed) << verdict.failure;
}

INSTANTIATE_TEST_SUITE_P(Known, HostStateCases, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
