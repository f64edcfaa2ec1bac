// What a host makes of a plugin's answers when plugins differ in how they keep
// them: parameter names with or without a NUL within 16 characters, and the
// number of inputs a plugin's type and capabilities ask for.
#include <gtest/gtest.h>

#include <string>

#include "tools/hosting/plugin_metadata.h"

namespace {

using hosting::NameEnd;

TEST(ParameterName, IsReadToItsNulOrNoFurtherThanWhatCanBeAName) {
  const struct {
    const char* label;
    std::string bytes;  // what the plugin's pointer points at, NULs included
    std::string name;
    NameEnd end;
  } cases[] = {
      {"short", std::string("Speed\0junk", 10), "Speed", NameEnd::Terminated},
      {"16 and a NUL", std::string("Brightness Level\0", 17), "Brightness Level", NameEnd::Terminated},
      // The 2.x SDK hands back longer C strings; hosts that copy 16 are warned of elsewhere.
      {"longer, terminated", std::string("Amount Of Copying\0", 18), "Amount Of Copying", NameEnd::Terminated},
      // An older SDK's char[16], followed by the parameter type (10) as the next field.
      {"16 in a char[16]", std::string("Brightness Level\x0a\0\0\0", 20), "Brightness Level", NameEnd::Unterminated},
      {"printable for ever", std::string(300, 'x'), std::string(16, 'x'), NameEnd::Unterminated},
  };
  for (const auto& c : cases) {
    NameEnd end = NameEnd::Terminated;
    EXPECT_EQ(hosting::readParameterName(c.bytes.c_str(), end), c.name) << c.label;
    EXPECT_EQ(end, c.end) << c.label;
  }
}

TEST(InputCount, FollowsTheTypeWithinWhatTheCapabilitiesAllow) {
  const struct {
    std::uint32_t type, minimum, maximum, inputs;
  } cases[] = {
      {ffgl::FF_EFFECT, 1, 1, 1},
      {ffgl::FF_SOURCE, 0, 0, 0},
      {ffgl::FF_MIXER, 2, 2, 2},
      {ffgl::FF_EFFECT, 0, 1, 1},
      {ffgl::FF_EFFECT, 2, 4, 2},  // an effect that asks for two gets them
      {ffgl::FF_SOURCE, 1, 1, 1},
      {ffgl::FF_MIXER, 0, 8, 2},
      // Answers that say nothing: FF_FAIL read as a count, or a minimum above the maximum.
      {ffgl::FF_EFFECT, ffgl::FF_FAIL, ffgl::FF_FAIL, 1},
      {ffgl::FF_MIXER, 3, 1, 2},
  };
  for (const auto& c : cases) {
    hosting::PluginMetadata metadata;
    metadata.info.type = c.type;
    metadata.caps.minimumInputs = c.minimum;
    metadata.caps.maximumInputs = c.maximum;
    EXPECT_EQ(hosting::inputCountFor(metadata), c.inputs)
        << hosting::pluginTypeName(c.type) << " " << c.minimum << " to " << c.maximum;
  }
}

}  // namespace
