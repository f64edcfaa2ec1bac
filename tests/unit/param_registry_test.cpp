/*
 * Exercises FxPlugin's parameter registry through a subclass that declares one parameter of each
 * kind. The Add*Param calls hand out consecutive ids in declaration order, and FinishParams
 * publishes the host table. The FFGL-facing getters and setters then clamp, display, count and
 * refuse values by each parameter's kind. A colour takes three ids, red, green and blue, so seven
 * declarations make nine entries. Every test builds its own plugin, so no state carries from one
 * case to the next.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "fx/fx_plugin.h"

namespace fx {
namespace {

using ffgl::FF_FAIL;
using ffgl::FF_SUCCESS;

// One parameter of every kind, with ids 0 to 8.
class RegistryPlugin final : public FxPlugin {
 public:
  // Ids follow declaration order: copies 0, step 1, mode 2, toggle 3, press 4, tint 5 with its
  // green and blue at 6 and 7, label 8. FinishParams follows the last declaration.
  RegistryPlugin() : FxPlugin(EffectDescriptor{"Registry", "registry", "0.0.0"}) {
    copies = AddFloatParam("Copies", 12.0f, 2.0f, 32.0f, "Clones");
    step = AddFloatParam("Scale Step", -0.05f, -0.08f, 0.08f);
    mode = AddOptionParam("Mode", {"First", "Second", "Third"}, 1, "Look");
    toggle = AddBoolParam("Toggle", true);
    press = AddEventParam("Press", "Clones");
    tint = AddColorParam("Tint Color", 1.0f, 0.35f, 0.75f, "Look");
    label = AddTextParam("Label", "hello");
    FinishParams();
  }

  using FxPlugin::ConsumeEvent;
  using FxPlugin::eventCounts;

  // The ids the Add calls returned; tint holds the red channel's id.
  int copies, step, mode, toggle, press, tint, label;

 protected:
  // The GL hooks do nothing, since the registry tests need no GL work.
  bool InitEffectGL() override { return true; }
  void ReleaseEffectGL() override {}
  void RenderEffect(const FrameContext&) override {}
};

// Nine host entries from seven declarations, because the colour occupies three.
constexpr ffgl::FFUInt32 kCount = 9;

// Ids past the table give a null display, which becomes "<null>" so EXPECT_EQ can compare it as a
// string.
std::string display(RegistryPlugin& plugin, int id) {
  const char* text = plugin.GetParameterDisplay(static_cast<ffgl::FFUInt32>(id));
  return text ? text : "<null>";
}

TEST(ParamRegistry, DeclarationsPublishTheHostTable) {
  RegistryPlugin plugin;
  EXPECT_EQ(plugin.copies, 0);
  EXPECT_EQ(plugin.tint, 5);
  EXPECT_EQ(plugin.label, 8);
  ASSERT_EQ(plugin.GetNumParams(), kCount);

  // Options, booleans, events, colour channels and text all publish a 0 to 1 range whatever they
  // hold; only the standard sliders carry their declared bounds. Parameters declared without a
  // group publish an empty one.
  const struct {
    const char* name;
    ffgl::FFUInt32 type;
    float defaultValue;
    float min, max;
    const char* group;
  } expected[] = {
      {"Copies", ffgl::FF_TYPE_STANDARD, 12.0f, 2.0f, 32.0f, "Clones"},
      {"Scale Step", ffgl::FF_TYPE_STANDARD, -0.05f, -0.08f, 0.08f, ""},
      {"Mode", ffgl::FF_TYPE_OPTION, 1.0f, 0.0f, 1.0f, "Look"},
      {"Toggle", ffgl::FF_TYPE_BOOLEAN, 1.0f, 0.0f, 1.0f, ""},
      {"Press", ffgl::FF_TYPE_EVENT, 0.0f, 0.0f, 1.0f, "Clones"},
      {"Tint Color", ffgl::FF_TYPE_RED, 1.0f, 0.0f, 1.0f, "Look"},
      {"Tint Color_green", ffgl::FF_TYPE_GREEN, 0.35f, 0.0f, 1.0f, "Look"},
      {"Tint Color_blue", ffgl::FF_TYPE_BLUE, 0.75f, 0.0f, 1.0f, "Look"},
      {"Label", ffgl::FF_TYPE_TEXT, 0.0f, 0.0f, 1.0f, ""},
  };
  for (ffgl::FFUInt32 id = 0; id < kCount; ++id) {
    SCOPED_TRACE(expected[id].name);
    const ffgl::ParamInfo* info = plugin.GetParamInfo(id);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->name, expected[id].name);
    EXPECT_EQ(info->type, expected[id].type);
    EXPECT_FLOAT_EQ(info->defaultValue, expected[id].defaultValue);
    EXPECT_FLOAT_EQ(info->range.min, expected[id].min);
    EXPECT_FLOAT_EQ(info->range.max, expected[id].max);
    EXPECT_EQ(info->group, expected[id].group);
  }
  // The text parameter's default lives in defaultText, while its defaultValue stays 0.
  EXPECT_EQ(plugin.GetParamInfo(8)->defaultText, "hello");
  const ffgl::ParamInfo* mode = plugin.GetParamInfo(2);
  // Each option element's value is its index: First 0, Second 1, Third 2.
  ASSERT_EQ(mode->elements.size(), 3u);
  const char* const texts[] = {"First", "Second", "Third"};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(mode->elements[i].name, texts[i]);
    EXPECT_FLOAT_EQ(mode->elements[i].value, static_cast<float>(i));
  }
}

TEST(ParamRegistry, StartsAtTheDeclaredDefaults) {
  RegistryPlugin plugin;
  // Sliders and colour channels display with two decimals, options by name, booleans and events as
  // On or Off, and text as its string. The text parameter's float reads 0.
  const char* const texts[kCount] = {"12.00", "-0.05", "Second", "On", "Off", "1.00", "0.35", "0.75", "hello"};
  const float values[kCount] = {12.0f, -0.05f, 1.0f, 1.0f, 0.0f, 1.0f, 0.35f, 0.75f, 0.0f};
  for (int id = 0; id < static_cast<int>(kCount); ++id) {
    SCOPED_TRACE(id);
    EXPECT_FLOAT_EQ(plugin.GetFloatParameter(id), values[id]);
    EXPECT_EQ(display(plugin, id), texts[id]);
  }
}

// What an instantiating host does: every published default is written back, and a
// failure of any write would abort the instantiation.
TEST(ParamRegistry, AcceptsItsOwnPublishedDefaults) {
  RegistryPlugin plugin;
  for (ffgl::FFUInt32 id = 0; id < kCount; ++id) {
    SCOPED_TRACE(id);
    const ffgl::ParamInfo* info = plugin.GetParamInfo(id);
    const float before = plugin.GetFloatParameter(id);
    if (info->type == ffgl::FF_TYPE_TEXT) {
      EXPECT_EQ(plugin.SetTextParameter(id, info->defaultText.c_str()), FF_SUCCESS);
    } else {
      EXPECT_EQ(plugin.SetFloatParameter(id, info->defaultValue), FF_SUCCESS);
    }
    // Writing a default back must leave the stored value unchanged. For example, the option
    // default 1.0 must come back as 1.0, not clamped or rounded.
    EXPECT_FLOAT_EQ(plugin.GetFloatParameter(id), before);
  }
}

TEST(ParamRegistry, SetClampsByKind) {
  // Sliders clamp to their own min and max. Options clamp to 0..count-1 without rounding, yet
  // display the index rounded half up: 0.5 shows Second, 0.49 First. Booleans and events store 1
  // only above 0.5, so 0.5 becomes 0. Colour channels clamp to 0..1. The text parameter clamps its
  // float to 0..1 but still displays its text.
  const struct {
    const char* name;
    int id;
    float value;
    float stored;
    const char* display;
  } cases[] = {
      {"slider above max", 0, 40.0f, 32.0f, "32.00"},
      {"slider below min", 0, 1.0f, 2.0f, "2.00"},
      {"slider inside keeps fraction", 0, 12.4f, 12.4f, "12.40"},
      {"negative slider far below", 1, -5.0f, -0.08f, "-0.08"},
      {"negative slider far above", 1, 5.0f, 0.08f, "0.08"},
      {"option past last", 2, 2.7f, 2.0f, "Third"},
      {"option not rounded", 2, 1.4f, 1.4f, "Second"},
      {"option rounds half up for display", 2, 0.5f, 0.5f, "Second"},
      {"option just under half", 2, 0.49f, 0.49f, "First"},
      {"option below zero", 2, -3.0f, 0.0f, "First"},
      {"boolean just above half", 3, 0.51f, 1.0f, "On"},
      {"boolean at half", 3, 0.5f, 0.0f, "Off"},
      {"boolean large", 3, 7.0f, 1.0f, "On"},
      {"event at half", 4, 0.5f, 0.0f, "Off"},
      {"event pressed", 4, 0.9f, 1.0f, "On"},
      {"red above one", 5, 1.7f, 1.0f, "1.00"},
      {"green below zero", 6, -0.2f, 0.0f, "0.00"},
      {"blue inside", 7, 0.333f, 0.333f, "0.33"},
      {"text value clamped, text shown", 8, 3.0f, 1.0f, "hello"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh plugin per case, so one case's write cannot change what the next one reads.
    RegistryPlugin plugin;
    EXPECT_EQ(plugin.SetFloatParameter(c.id, c.value), FF_SUCCESS);
    EXPECT_FLOAT_EQ(plugin.GetFloatParameter(c.id), c.stored);
    EXPECT_EQ(display(plugin, c.id), c.display);
  }
}

TEST(ParamRegistry, EventsCountRisingEdges) {
  const struct {
    const char* name;
    std::vector<float> values;
    // A press is a change from released to pressed, and pressed means above 0.5. In 1, 1, 0, 1 the
    // second 1 is still held, which gives two presses. In 1, 0.5, 1 the 0.5 releases, so the last
    // 1 counts again.
    int presses;
  } cases[] = {
      {"1, 1, 0, 1", {1.0f, 1.0f, 0.0f, 1.0f}, 2}, {"half is not a press", {0.5f}, 0},
      {"half then one", {0.5f, 1.0f}, 1},          {"one then half releases", {1.0f, 0.5f, 1.0f}, 2},
      {"never pressed", {0.0f, 0.0f}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RegistryPlugin plugin;
    for (float value : c.values) EXPECT_EQ(plugin.SetFloatParameter(plugin.press, value), FF_SUCCESS);
    EXPECT_EQ(plugin.eventCounts[plugin.press], c.presses);
    // ConsumeEvent reports true once however many presses were counted, then false. In the 1, 1,
    // 0, 1 case eventCounts reads 2, yet only the first consume reports one.
    EXPECT_EQ(plugin.ConsumeEvent(plugin.press), c.presses > 0);
    EXPECT_FALSE(plugin.ConsumeEvent(plugin.press));
  }
}

TEST(ParamRegistry, ConsumeEventReportsEachNewPressOnce) {
  RegistryPlugin plugin;
  plugin.SetFloatParameter(plugin.press, 1.0f);
  EXPECT_TRUE(plugin.ConsumeEvent(plugin.press));
  // A held press counts once, so a second consume needs a release and a new rise.
  plugin.SetFloatParameter(plugin.press, 1.0f);  // still held: no new press
  EXPECT_FALSE(plugin.ConsumeEvent(plugin.press));
  plugin.SetFloatParameter(plugin.press, 0.0f);
  plugin.SetFloatParameter(plugin.press, 1.0f);
  EXPECT_TRUE(plugin.ConsumeEvent(plugin.press));
  EXPECT_FALSE(plugin.ConsumeEvent(plugin.press));
  // Ids of non-event parameters and ids outside 0..8 report no press.
  for (int id : {plugin.copies, plugin.toggle, -1, static_cast<int>(kCount)}) {
    SCOPED_TRACE(id);
    EXPECT_FALSE(plugin.ConsumeEvent(id));
  }
}

TEST(ParamRegistry, NonFiniteValuesFailAndKeepTheValue) {
  const float values[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity()};
  RegistryPlugin plugin;
  ASSERT_EQ(plugin.SetFloatParameter(plugin.copies, 20.0f), FF_SUCCESS);
  for (float value : values) {
    SCOPED_TRACE(value);
    for (int id = 0; id < static_cast<int>(kCount); ++id) {
      const float before = plugin.GetFloatParameter(id);
      // NaN and both infinities fail for every kind instead of being clamped. The earlier value
      // stays exactly: 20 on Copies and the defaults elsewhere.
      EXPECT_EQ(plugin.SetFloatParameter(id, value), FF_FAIL);
      EXPECT_EQ(plugin.GetFloatParameter(id), before);
    }
  }
  // Because every such write was refused, the event parameter saw no press.
  EXPECT_EQ(plugin.eventCounts[plugin.press], 0);
  EXPECT_FLOAT_EQ(plugin.GetFloatParameter(plugin.copies), 20.0f);
}

TEST(ParamRegistry, TextParameters) {
  RegistryPlugin plugin;
  const std::string longText(5000, 'x');
  EXPECT_EQ(plugin.SetTextParameter(plugin.label, longText.c_str()), FF_SUCCESS);
  // Text longer than 4096 characters is cut to its first 4096. GetTextParameter and the display
  // both show the cut text.
  EXPECT_EQ(std::strlen(plugin.GetTextParameter(plugin.label)), 4096u);
  EXPECT_EQ(display(plugin, plugin.label), longText.substr(0, 4096));

  EXPECT_EQ(plugin.SetTextParameter(plugin.label, "short"), FF_SUCCESS);
  EXPECT_STREQ(plugin.GetTextParameter(plugin.label), "short");
  // A null text succeeds and clears the parameter to the empty string.
  EXPECT_EQ(plugin.SetTextParameter(plugin.label, nullptr), FF_SUCCESS);
  EXPECT_STREQ(plugin.GetTextParameter(plugin.label), "");

  // Text writes to non-text ids fail and leave their float alone. Reading text from a slider gives
  // an empty string, not the null that ids past the table give.
  EXPECT_EQ(plugin.SetTextParameter(plugin.copies, "5"), FF_FAIL);
  EXPECT_EQ(plugin.SetTextParameter(plugin.tint, "5"), FF_FAIL);
  EXPECT_FLOAT_EQ(plugin.GetFloatParameter(plugin.copies), 12.0f);
  EXPECT_STREQ(plugin.GetTextParameter(plugin.copies), "");
}

// One colour under the given name, nothing else.
class ColourPlugin final : public FxPlugin {
 public:
  explicit ColourPlugin(const char* name) : FxPlugin(EffectDescriptor{"Colour", "colour", "0.0.0"}) {
    AddColorParam(name, 0.1f, 0.2f, 0.3f);
    FinishParams();
  }

 protected:
  bool InitEffectGL() override { return true; }
  void ReleaseEffectGL() override {}
  void RenderEffect(const FrameContext&) override {}
};

// Hosts that keep 16 characters of a name must still tell the three channels apart:
// the green and blue names cut the colour's name alike where "_green" would not fit.
TEST(ParamRegistry, ColourChannelNamesFitSixteenCharacters) {
  // Red keeps the full name. Green and blue cut it to 10 characters when name plus "_green" would
  // pass 16. "Tint Color" is 10 + 6 = 16 and fits. "Shade Color" is 11 + 6 = 17, so both become
  // "Shade Colo". Blue is cut alike, although "_blue" alone would fit. In "Key Light Colour" the
  // tenth character is a space, and the expected names show it dropped.
  const struct {
    const char* name;
    const char* red;
    const char* green;
    const char* blue;
  } cases[] = {
      {"Tint Color", "Tint Color", "Tint Color_green", "Tint Color_blue"},
      {"Ink", "Ink", "Ink_green", "Ink_blue"},
      {"Background Color", "Background Color", "Background_green", "Background_blue"},
      {"Shade Color", "Shade Color", "Shade Colo_green", "Shade Colo_blue"},
      {"Key Light Colour", "Key Light Colour", "Key Light_green", "Key Light_blue"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ColourPlugin plugin(c.name);
    ASSERT_EQ(plugin.GetNumParams(), 3u);
    EXPECT_EQ(plugin.GetParamInfo(0)->name, c.red);
    EXPECT_EQ(plugin.GetParamInfo(1)->name, c.green);
    EXPECT_EQ(plugin.GetParamInfo(2)->name, c.blue);
  }
}

TEST(ParamRegistry, IdsPastTheTableAreRefused) {
  RegistryPlugin plugin;
  // Every accessor refuses ids from 9 up to 0xFFFFFFFF. The display and text getters give null,
  // the float getter gives 0, and both setters give FF_FAIL.
  for (ffgl::FFUInt32 id : {kCount, kCount + 1, 1000u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(plugin.GetParameterDisplay(id), nullptr);
    EXPECT_EQ(plugin.GetFloatParameter(id), 0.0f);
    EXPECT_EQ(plugin.SetFloatParameter(id, 0.5f), FF_FAIL);
    EXPECT_EQ(plugin.SetTextParameter(id, "x"), FF_FAIL);
    EXPECT_EQ(plugin.GetTextParameter(id), nullptr);
  }
}

}  // namespace
}  // namespace fx
