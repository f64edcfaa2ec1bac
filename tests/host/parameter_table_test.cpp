// The parameter table as a host reads it, and the values and display texts an
// instance gives through FF_SET_PARAMETER, FF_GET_PARAMETER and
// FF_GET_PARAMETER_DISPLAY.
#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/host_fixture.h"
#include "tools/hosting/ffgl_values.h"

namespace {

using testing_support::InstanceTest;
using testing_support::ModuleTest;

// One expected row per parameter. kParameters lists the rows in index order, and the metadata is
// looked up by index.
struct ParameterRow {
  ffgl::FFUInt32 index;
  const char* name;
  ffgl::FFUInt32 type;
  const char* group;
  float defaultValue;
  float min;  // as published by FF_GET_RANGE: declared for sliders, 0..1 for the rest
  float max;
  // Element names in order; each element's value must equal its position as a float, so "Mono" is
  // 4.0.
  std::vector<const char*> options;
  const char* display;  // right after instantiation
};

// Ten looks with values 0 to 9. Setting Look to 9.6 is expected to store 9 and show "Dream Smear".
const std::vector<const char*> kLooks = {"Original",     "Heat Map",    "Ghost Fade",   "Neon Rainbow",
                                         "Mono",         "Cyber Blue",  "Red Shadows",  "Glow Outline",
                                         "Black Silhouettes", "Dream Smear"};
const std::vector<const char*> kDirections = {"Right", "Left",   "Up",     "Down",   "Diagonal",
                                              "Depth", "Fan",    "Wave",   "Circle", "Both Sides"};

// Colours take three consecutive rows: the RED row carries the colour's own name, and the GREEN
// and BLUE rows add a suffix. Standard values show two decimals, so the Delay default 0.067 shows
// "0.07".
const std::vector<ParameterRow> kParameters = {
    {0, "Look", ffgl::FF_TYPE_OPTION, "Look", 0, 0, 1, kLooks, "Original"},
    {1, "Tint Color", ffgl::FF_TYPE_RED, "Look", 1.0f, 0, 1, {}, "1.00"},
    {2, "Tint Color_green", ffgl::FF_TYPE_GREEN, "Look", 0.35f, 0, 1, {}, "0.35"},
    {3, "Tint Color_blue", ffgl::FF_TYPE_BLUE, "Look", 0.75f, 0, 1, {}, "0.75"},
    {4, "Front Copy", ffgl::FF_TYPE_OPTION, "Look", 0, 0, 1,
     {"Live Picture", "Styled Like Clones", "Hidden"}, "Live Picture"},
    {5, "Background", ffgl::FF_TYPE_OPTION, "Look", 0, 0, 1,
     {"Input Background", "Black", "Transparent", "Heat Gradient", "Custom Color", "Full Input Picture"},
     "Input Background"},
    {6, "Background Color", ffgl::FF_TYPE_RED, "Look", 0.55f, 0, 1, {}, "0.55"},
    {7, "Background_green", ffgl::FF_TYPE_GREEN, "Look", 0.04f, 0, 1, {}, "0.04"},
    {8, "Background_blue", ffgl::FF_TYPE_BLUE, "Look", 0.05f, 0, 1, {}, "0.05"},
    {9, "Direction", ffgl::FF_TYPE_OPTION, "Clones", 0, 0, 1, kDirections, "Right"},
    {10, "Copies", ffgl::FF_TYPE_STANDARD, "Clones", 12.0f, 2.0f, 32.0f, {}, "12.00"},
    {11, "Delay", ffgl::FF_TYPE_STANDARD, "Clones", 0.067f, 0.033f, 0.5f, {}, "0.07"},
    {12, "Spacing", ffgl::FF_TYPE_STANDARD, "Clones", 0.06f, 0.0f, 0.4f, {}, "0.06"},
    {13, "Scale Step", ffgl::FF_TYPE_STANDARD, "Clones", 0.0f, -0.08f, 0.08f, {}, "0.00"},
    {14, "Fade", ffgl::FF_TYPE_STANDARD, "Clones", 0.08f, 0.0f, 1.0f, {}, "0.08"},
    {15, "Float", ffgl::FF_TYPE_STANDARD, "Clones", 0.0f, 0.0f, 1.0f, {}, "0.00"},
    {16, "Blur Older", ffgl::FF_TYPE_STANDARD, "Clones", 0.0f, 0.0f, 1.0f, {}, "0.00"},
    {17, "Order", ffgl::FF_TYPE_OPTION, "Clones", 0, 0, 1, {"Newest In Front", "Oldest In Front"},
     "Newest In Front"},
    {18, "Capture", ffgl::FF_TYPE_OPTION, "Clones", 0, 0, 1,
     {"Continuous", "On Every Beat", "On Half Beat", "On Every Bar"}, "Continuous"},
    {19, "Freeze", ffgl::FF_TYPE_EVENT, "Clones", 0, 0, 1, {}, "Off"},
    {20, "Subject Key", ffgl::FF_TYPE_OPTION, "Key", 0, 0, 1,
     {"Input Alpha (keyed)", "Bright Subject", "Dark Subject", "Green Screen", "Blue Screen", "Whole Picture"},
     "Input Alpha (keyed)"},
    {21, "Key Threshold", ffgl::FF_TYPE_STANDARD, "Key", 0.25f, 0.0f, 1.0f, {}, "0.25"},
    {22, "Key Softness", ffgl::FF_TYPE_STANDARD, "Key", 0.08f, 0.0f, 0.5f, {}, "0.08"},
    {23, "Quality", ffgl::FF_TYPE_OPTION, "Output", 1, 0, 1, {"Performance", "Balanced", "High"}, "Balanced"},
    {24, "Mix", ffgl::FF_TYPE_STANDARD, "Output", 1.0f, 0.0f, 1.0f, {}, "1.00"},
};

void PrintTo(const ParameterRow& row, std::ostream* out) { *out << row.index << " " << row.name; }

// Test names may hold only letters, digits and underscores, so spaces and other signs are dropped.
// The index prefix keeps names unique: row 1 becomes "1_TintColor".
std::string rowName(const ::testing::TestParamInfo<ParameterRow>& info) {
  std::string name = std::to_string(info.param.index) + "_";
  for (const char* c = info.param.name; *c; ++c) {
    // The cast keeps isalnum defined for chars with the high bit set.
    if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
  }
  return name;
}

TEST_F(ModuleTest, HostCountsTwentyFiveParameters) {
  // The count is checked both as the module answers it and as the session's parsed metadata holds
  // it.
  EXPECT_EQ(module().callUInt(ffgl::FF_GET_NUM_PARAMETERS, 0).UIntValue, kParameters.size());
  EXPECT_EQ(session->metadata().parameters.size(), kParameters.size());
}

class PublishedParameter : public ModuleTest, public ::testing::WithParamInterface<ParameterRow> {};

TEST_P(PublishedParameter, MatchesTheTable) {
  const ParameterRow& row = GetParam();
  // Asserted first, because the next line indexes the published list.
  ASSERT_LT(row.index, session->metadata().parameters.size());
  const hosting::ParameterInfo& published = session->metadata().parameters[row.index];
  EXPECT_EQ(published.name, row.name);
  EXPECT_EQ(published.type, row.type);
  EXPECT_EQ(published.group, row.group);
  // Exact float equality: the published numbers must be the table's literals, not values derived
  // from them.
  EXPECT_EQ(published.defaultValue, row.defaultValue);
  EXPECT_EQ(published.min, row.min);
  EXPECT_EQ(published.max, row.max);
  // Every parameter must report standard usage and visibility 1.
  EXPECT_EQ(module().callUInt(ffgl::FF_GET_PARAMETER_USAGE, row.index).UIntValue, ffgl::FF_USAGE_STANDARD);
  EXPECT_EQ(module().callUInt(ffgl::FF_GET_PRAMETER_VISIBILITY, row.index).UIntValue, 1u);

  // Asserted so that the loop below never indexes past the published elements.
  ASSERT_EQ(published.elements.size(), row.options.size());
  for (std::size_t i = 0; i < row.options.size(); ++i) {
    EXPECT_EQ(published.elements[i].name, row.options[i]) << "element " << i;
    EXPECT_EQ(published.elements[i].value, static_cast<float>(i)) << "element " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Cloneweave, PublishedParameter, ::testing::ValuesIn(kParameters), rowName);

// For options the display is the element name for the default value; Quality's default of 1 shows
// "Balanced", not the first element.
TEST_F(InstanceTest, DisplayTextsRightAfterInstantiationShowTheDefaults) {
  for (const ParameterRow& row : kParameters) {
    EXPECT_EQ(instance->display(row.index), std::optional<std::string>(row.display)) << row.name;
    EXPECT_EQ(instance->getFloat(row.index), std::optional<float>(row.defaultValue)) << row.name;
  }
}

// sent goes to FF_SET_PARAMETER; stored is what getFloat must read back afterwards; display is the
// expected text.
struct SetCase {
  ffgl::FFUInt32 index;
  float sent;
  float stored;
  const char* display;
};

void PrintTo(const SetCase& c, std::ostream* out) { *out << "parameter " << c.index << " set to " << c.sent; }

class ParameterValue : public InstanceTest, public ::testing::WithParamInterface<SetCase> {};

// The set must succeed even when out of range: the value is clamped, not refused.
TEST_P(ParameterValue, IsClampedAndShownInItsOwnUnits) {
  const SetCase& c = GetParam();
  EXPECT_EQ(instance->setFloat(c.index, c.sent), ffgl::FF_SUCCESS);
  EXPECT_EQ(instance->getFloat(c.index), std::optional<float>(c.stored));
  EXPECT_EQ(instance->display(c.index), std::optional<std::string>(c.display));
}

// Copies keeps its own units (2 to 32): 40 stores 32, 1 stores 2, and 12.4 stays and shows
// "12.40". Look 9.6 clamps to 9, but 4.6 is stored as sent and shows element 5, "Cyber Blue".
// Quality -1 clamps to 0. Green 1.7 clamps to 1. Freeze stores 0 for 0.5 and 1 for 0.51.
INSTANTIATE_TEST_SUITE_P(Cloneweave, ParameterValue,
                         ::testing::Values(SetCase{10, 40.0f, 32.0f, "32.00"}, SetCase{10, 1.0f, 2.0f, "2.00"},
                                           SetCase{10, 12.4f, 12.4f, "12.40"},
                                           SetCase{13, -1.0f, -0.08f, "-0.08"},
                                           SetCase{22, 0.9f, 0.5f, "0.50"},
                                           SetCase{0, 9.6f, 9.0f, "Dream Smear"},
                                           SetCase{0, 4.6f, 4.6f, "Cyber Blue"},
                                           SetCase{23, -1.0f, 0.0f, "Performance"},
                                           SetCase{2, 1.7f, 1.0f, "1.00"}, SetCase{19, 0.5f, 0.0f, "Off"},
                                           SetCase{19, 0.51f, 1.0f, "On"}));

}  // namespace
