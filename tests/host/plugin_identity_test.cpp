// What a host reads before it makes an instance: the information record, the
// extended info, the capabilities, and FF_FAIL for every code it must not use.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/support/host_fixture.h"
#include "tools/hosting/ffgl_values.h"

namespace {

using testing_support::ModuleTest;
using testing_support::InstanceTest;

constexpr char kDescription[] =
    "the performer becomes a line of time-delayed clones. 10 looks incl. heat map, 10 directions, beat capture.";

TEST_F(ModuleTest, InformationRecordNamesTheCloneweaveEffectForFfgl21) {
  const ffgl::FFMixed answer = module().callUInt(ffgl::FF_GET_INFO, 0);
  ASSERT_FALSE(hosting::isNullOrFail(answer));
  const auto* info = static_cast<const ffgl::PluginInfoStruct*>(answer.PointerValue);
  EXPECT_EQ(info->APIMajorVersion, 2u);
  EXPECT_EQ(info->APIMinorVersion, 1u);
  EXPECT_EQ(std::string(info->PluginUniqueID, 4), "QCWV");
  // All 16 bytes of the field are the name: there is no room for a terminator.
  EXPECT_EQ(std::string(info->PluginName, 16), "Orvan Cloneweave");
  EXPECT_EQ(info->PluginType, ffgl::FF_EFFECT);
}

TEST_F(ModuleTest, ExtendedInfoGivesVersionAndDescription) {
  const ffgl::FFMixed answer = module().callUInt(ffgl::FF_GET_EXTENDED_INFO, 0);
  ASSERT_FALSE(hosting::isNullOrFail(answer));
  const auto* extended = static_cast<const ffgl::PluginExtendedInfoStruct*>(answer.PointerValue);
  EXPECT_EQ(extended->PluginMajorVersion, 1u);
  EXPECT_EQ(extended->PluginMinorVersion, 0u);
  ASSERT_NE(extended->Description, nullptr);
  EXPECT_STREQ(extended->Description, kDescription);
  ASSERT_NE(extended->About, nullptr);
  EXPECT_GT(std::strlen(extended->About), 0u);
  EXPECT_EQ(extended->FreeFrameExtendedDataSize, 0u);
  EXPECT_EQ(extended->FreeFrameExtendedDataBlock, nullptr);
}

// Hosts may ask before FF_INITIALISE_V2; the answers must already be there.
TEST(ModuleBeforeInitialise, AnswersGlobalQueries) {
  std::string error;
  const auto module = hosting::PluginModule::load(ORVAN_MODULE_PATH, error);
  ASSERT_NE(module, nullptr) << error;
  EXPECT_FALSE(hosting::isNullOrFail(module->callUInt(ffgl::FF_GET_INFO, 0)));
  EXPECT_EQ(module->callUInt(ffgl::FF_GET_NUM_PARAMETERS, 0).UIntValue, 25u);
  EXPECT_STREQ(hosting::textOf(module->callUInt(ffgl::FF_GET_PARAMETER_NAME, 10)), "Copies");
}

struct CapabilityCase {
  ffgl::FFUInt32 capability;
  ffgl::FFUInt32 answer;
};

void PrintTo(const CapabilityCase& c, std::ostream* out) { *out << "capability " << c.capability; }

class Capabilities : public ModuleTest, public ::testing::WithParamInterface<CapabilityCase> {};

TEST_P(Capabilities, AnswerAsAnEffectWithOneInput) {
  EXPECT_EQ(module().callUInt(ffgl::FF_GET_PLUGIN_CAPS, GetParam().capability).UIntValue, GetParam().answer);
}

// 5 set time, 10 and 11 input counts; 16 top-left orientation is not claimed;
// 0 to 4 and 15 are retired; 99 is unknown.
INSTANTIATE_TEST_SUITE_P(Codes, Capabilities,
                         ::testing::Values(CapabilityCase{5, 1}, CapabilityCase{10, 1}, CapabilityCase{11, 1},
                                           CapabilityCase{16, 0}, CapabilityCase{0, 0}, CapabilityCase{1, 0},
                                           CapabilityCase{2, 0}, CapabilityCase{3, 0}, CapabilityCase{4, 0},
                                           CapabilityCase{15, 0}, CapabilityCase{99, 0}),
                         [](const auto& info) { return "Cap" + std::to_string(info.param.capability); });

class RetiredAndUnknownCodes : public ModuleTest, public ::testing::WithParamInterface<ffgl::FFUInt32> {};

TEST_P(RetiredAndUnknownCodes, Fail) {
  EXPECT_EQ(module().callUInt(GetParam(), 0).UIntValue, ffgl::FF_FAIL);
}

// 1, 3, 11, 12, 14: the FF1 and CPU entry points; 24 to 30: never assigned;
// 52 and beyond: past the last code of FFGL 2.x.
INSTANTIATE_TEST_SUITE_P(Codes, RetiredAndUnknownCodes,
                         ::testing::Values(1u, 3u, 11u, 12u, 14u, 24u, 25u, 26u, 27u, 28u, 29u, 30u, 52u, 60u,
                                           1000u),
                         [](const auto& info) { return "Code" + std::to_string(info.param); });

}  // namespace

// Code 33 is a global query in FFGL 2.x: hosts ask it while they describe the
// plugin, with no instance yet or with whatever identifier they hold. This plugin
// has no short name, so the answer is NULL, never a pointer a host would read.
TEST_F(InstanceTest, ShortNameIsNullWhateverTheInstanceArgument) {
  std::string error;
  auto second = session->instantiate(kWidth, kHeight, error);
  ASSERT_NE(second, nullptr) << error;
  const ffgl::FFInstanceID stale = second->id();
  ASSERT_EQ(second->deinstantiate(), ffgl::FF_SUCCESS);
  int notAnInstance = 0;
  const struct {
    const char* name;
    ffgl::FFInstanceID id;
  } cases[] = {{"no instance", nullptr},
               {"a live instance", instance->id()},
               {"a deinstantiated one", stale},
               {"an address that never was one", &notAnInstance}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(module().callUInt(ffgl::FF_GET_PLUGIN_SHORT_NAME, 0, c.id).PointerValue, nullptr);
  }
}
