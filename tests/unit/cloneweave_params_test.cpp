/*
 * Checks the parameter surface Cloneweave shows a host: the 25-entry table of names, kinds,
 * groups, defaults and ranges, the option texts and their element values, the text
 * GetParameterDisplay returns, and how SetFloatParameter clamps what a host sends. Each test
 * builds a fresh Cloneweave, so every case starts from the constructor's values.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "effects/cloneweave/cloneweave.h"

namespace cloneweave {
namespace {

using ffgl::FF_SUCCESS;

// Turns a null display pointer into the text "<null>", so a missing display fails the string
// comparison with a readable value instead of building a std::string from null.
std::string display(Cloneweave& effect, ffgl::FFUInt32 id) {
  const char* text = effect.GetParameterDisplay(id);
  return text ? text : "<null>";
}

TEST(CloneweaveParams, HostTable) {
  constexpr ffgl::FFUInt32 kStandard = ffgl::FF_TYPE_STANDARD, kOption = ffgl::FF_TYPE_OPTION;
  const struct {
    const char* name;
    ffgl::FFUInt32 type;
    const char* group;
    float defaultValue;
    float min, max;  // published range; 0 to 1 for every kind but a slider
  } expected[] = {
      {"Look", kOption, "Look", 0.0f, 0.0f, 1.0f},
      {"Tint Color", ffgl::FF_TYPE_RED, "Look", 1.0f, 0.0f, 1.0f},
      {"Tint Color_green", ffgl::FF_TYPE_GREEN, "Look", 0.35f, 0.0f, 1.0f},
      {"Tint Color_blue", ffgl::FF_TYPE_BLUE, "Look", 0.75f, 0.0f, 1.0f},
      {"Front Copy", kOption, "Look", 0.0f, 0.0f, 1.0f},
      {"Background", kOption, "Look", 0.0f, 0.0f, 1.0f},
      {"Background Color", ffgl::FF_TYPE_RED, "Look", 0.55f, 0.0f, 1.0f},
      {"Background_green", ffgl::FF_TYPE_GREEN, "Look", 0.04f, 0.0f, 1.0f},
      {"Background_blue", ffgl::FF_TYPE_BLUE, "Look", 0.05f, 0.0f, 1.0f},
      {"Direction", kOption, "Clones", 0.0f, 0.0f, 1.0f},
      {"Copies", kStandard, "Clones", 12.0f, 2.0f, 32.0f},
      {"Delay", kStandard, "Clones", 0.067f, 0.033f, 0.5f},
      {"Spacing", kStandard, "Clones", 0.06f, 0.0f, 0.4f},
      {"Scale Step", kStandard, "Clones", 0.0f, -0.08f, 0.08f},
      {"Fade", kStandard, "Clones", 0.08f, 0.0f, 1.0f},
      {"Float", kStandard, "Clones", 0.0f, 0.0f, 1.0f},
      {"Blur Older", kStandard, "Clones", 0.0f, 0.0f, 1.0f},
      {"Order", kOption, "Clones", 0.0f, 0.0f, 1.0f},
      {"Capture", kOption, "Clones", 0.0f, 0.0f, 1.0f},
      {"Freeze", ffgl::FF_TYPE_EVENT, "Clones", 0.0f, 0.0f, 1.0f},
      {"Subject Key", kOption, "Key", 0.0f, 0.0f, 1.0f},
      {"Key Threshold", kStandard, "Key", 0.25f, 0.0f, 1.0f},
      {"Key Softness", kStandard, "Key", 0.08f, 0.0f, 0.5f},
      {"Quality", kOption, "Output", 1.0f, 0.0f, 1.0f},
      {"Mix", kStandard, "Output", 1.0f, 0.0f, 1.0f},
  };
  Cloneweave effect;
  // Asserted before the loop so a changed parameter count stops the test instead of comparing ids
  // against the wrong rows of expected.
  ASSERT_EQ(effect.GetNumParams(), 25u);
  for (ffgl::FFUInt32 id = 0; id < 25; ++id) {
    SCOPED_TRACE(expected[id].name);
    const ffgl::ParamInfo* info = effect.GetParamInfo(id);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->name, expected[id].name);
    EXPECT_EQ(info->type, expected[id].type);
    EXPECT_EQ(info->group, expected[id].group);
    EXPECT_EQ(info->defaultValue, expected[id].defaultValue);
    EXPECT_EQ(info->range.min, expected[id].min);
    EXPECT_EQ(info->range.max, expected[id].max);
    // Right after construction the stored value must already equal the published default, before
    // any host write.
    EXPECT_EQ(effect.GetFloatParameter(id), expected[id].defaultValue);
  }
}

// A host that keeps 16 characters of each name must still show, set and save every
// parameter apart.
TEST(CloneweaveParams, NamesFitAndDifferInSixteenCharacters) {
  constexpr std::size_t kHostNameLength = 16;
  Cloneweave effect;
  ASSERT_EQ(effect.GetNumParams(), 25u);
  std::set<std::string> kept;
  for (ffgl::FFUInt32 id = 0; id < 25; ++id) {
    const std::string& name = effect.GetParamInfo(id)->name;
    EXPECT_LE(name.size(), kHostNameLength) << "parameter " << id << " \"" << name << "\"";
    // std::set::insert reports false in .second when the 16-character prefix is already present,
    // which catches two names a host would cut to the same text.
    EXPECT_TRUE(kept.insert(name.substr(0, kHostNameLength)).second)
        << "parameter " << id << " \"" << name << "\" reads like an earlier one in its first 16 characters";
  }
}

TEST(CloneweaveParams, OptionTexts) {
  const struct {
    ffgl::FFUInt32 id;
    std::vector<std::string> texts;
  } expected[] = {
      {0,
       {"Original", "Heat Map", "Ghost Fade", "Neon Rainbow", "Mono", "Cyber Blue", "Red Shadows", "Glow Outline",
        "Black Silhouettes", "Dream Smear"}},
      {4, {"Live Picture", "Styled Like Clones", "Hidden"}},
      {5, {"Input Background", "Black", "Transparent", "Heat Gradient", "Custom Color", "Full Input Picture"}},
      {9, {"Right", "Left", "Up", "Down", "Diagonal", "Depth", "Fan", "Wave", "Circle", "Both Sides"}},
      {17, {"Newest In Front", "Oldest In Front"}},
      {18, {"Continuous", "On Every Beat", "On Half Beat", "On Every Bar"}},
      {20, {"Input Alpha (keyed)", "Bright Subject", "Dark Subject", "Green Screen", "Blue Screen", "Whole Picture"}},
      {23, {"Performance", "Balanced", "High"}},
  };
  Cloneweave effect;
  for (const auto& option : expected) {
    SCOPED_TRACE(option.id);
    const ffgl::ParamInfo* info = effect.GetParamInfo(option.id);
    ASSERT_NE(info, nullptr);
    // Asserting the element count keeps the index loop below from reading past info->elements.
    ASSERT_EQ(info->elements.size(), option.texts.size());
    for (std::size_t i = 0; i < option.texts.size(); ++i) {
      EXPECT_EQ(info->elements[i].name, option.texts[i]);
      // Element values are the indices 0, 1, 2 and so on, so element i of an option is the float
      // i.
      EXPECT_EQ(info->elements[i].value, static_cast<float>(i));
      // The host sets an option by its element value; the display names the same text.
      EXPECT_EQ(effect.SetFloatParameter(option.id, info->elements[i].value), FF_SUCCESS);
      EXPECT_EQ(display(effect, option.id), option.texts[i]);
    }
  }
}

TEST(CloneweaveParams, DisplayAfterConstruction) {
  const struct {
    ffgl::FFUInt32 id;
    const char* text;
  } expected[] = {
      {0, "Original"}, {1, "1.00"},  {2, "0.35"},  {3, "0.75"}, {23, "Balanced"},
      {10, "12.00"},   {11, "0.07"}, {13, "0.00"}, {19, "Off"}, {24, "1.00"},
  };
  // Sliders and colour channels display two decimals, so Delay's default 0.067 reads "0.07";
  // options display their element text and the Freeze event displays "Off".
  Cloneweave effect;
  for (const auto& e : expected) {
    SCOPED_TRACE(e.id);
    EXPECT_EQ(display(effect, e.id), e.text);
  }
}

TEST(CloneweaveParams, HostValuesAreClampedToEachRange) {
  const struct {
    const char* name;
    ffgl::FFUInt32 id;
    float value;
    float stored;
    const char* display;
  } cases[] = {
      {"Look past its last option", 0, 9.6f, 9.0f, "Dream Smear"},
      {"Look between options", 0, 4.6f, 4.6f, "Cyber Blue"},
      {"Quality below zero", 23, -1.0f, 0.0f, "Performance"},
      {"Scale Step below its minimum", 13, -1.0f, -0.08f, "-0.08"},
      {"Key Softness above its maximum", 22, 0.9f, 0.5f, "0.50"},
      {"Copies between whole numbers", 10, 12.4f, 12.4f, "12.40"},
      {"Copies above its maximum", 10, 40.0f, 32.0f, "32.00"},
      {"Copies below its minimum", 10, 1.0f, 2.0f, "2.00"},
      {"Delay below its minimum", 11, 0.0f, 0.033f, "0.03"},
      {"Background Color channel above one", 7, 2.0f, 1.0f, "1.00"},
  };
  // Options are clamped to their element range but not rounded when stored, even though the host
  // table publishes 0 to 1 for them: Look 4.6 stays 4.6 yet displays element 5, "Cyber Blue",
  // while 9.6 is cut to 9, the last element. Sliders clamp to their own range and keep fractions,
  // so Copies 12.4 is stored and shown as 12.40, and Delay 0 becomes 0.033, shown as 0.03.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Cloneweave effect;
    EXPECT_EQ(effect.SetFloatParameter(c.id, c.value), FF_SUCCESS);
    EXPECT_EQ(effect.GetFloatParameter(c.id), c.stored);
    EXPECT_EQ(display(effect, c.id), c.display);
  }
}

// An instantiating host writes every published default back; one refused write
// aborts the instantiation, and a clamped slider default would start wrong.
TEST(CloneweaveParams, AcceptsItsOwnPublishedDefaults) {
  Cloneweave effect;
  for (ffgl::FFUInt32 id = 0; id < effect.GetNumParams(); ++id) {
    SCOPED_TRACE(id);
    const ffgl::ParamInfo* info = effect.GetParamInfo(id);
    const float before = effect.GetFloatParameter(id);
    EXPECT_EQ(effect.SetFloatParameter(id, info->defaultValue), FF_SUCCESS);
    // Writing the default back must leave the stored value unchanged; comparing with the value
    // read before the write catches a published default that the setter would clamp.
    EXPECT_EQ(effect.GetFloatParameter(id), before);
  }
}

}  // namespace
}  // namespace cloneweave
