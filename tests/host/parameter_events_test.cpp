// Pending parameter events (46) and the two codes that copy a text into the
// host's buffer (50 group, 51 display name).
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>

#include "tests/support/host_fixture.h"
#include "tools/hosting/ffgl_values.h"
#include "tools/hosting/host_framebuffer.h"
#include "tools/hosting/input_texture.h"

namespace {

using testing_support::InstanceTest;
using testing_support::ModuleTest;

// Index of the Freeze parameter, the event-type row 19 of the parameter table, whose display name
// the effect changes.
constexpr ffgl::FFUInt32 kFreeze = 19;
// Fill byte for the copy buffer; none of the expected texts holds a '#', so every byte the plugin
// writes shows up as a change.
constexpr char kUnwritten = '#';

// An instance with the host side of a frame, so that the effect runs its Freeze
// step, which is what relabels "Freeze" and raises its display-name event.
class FreezeEvents : public InstanceTest {
 protected:
  // Returns early when the base setup failed fatally, since no instance exists then; otherwise it
  // builds a uniform grey, opaque input picture and an output framebuffer of the fixture's size.
  void SetUp() override {
    InstanceTest::SetUp();
    if (HasFatalFailure()) return;
    std::string error;
    input = hosting::InputTexture::create(hosting::Image::filled(kWidth, kHeight, {60, 60, 60, 255}), 0, 0, error);
    ASSERT_NE(input, nullptr) << error;
    output = hosting::HostFramebuffer::create(kWidth, kHeight, error);
    ASSERT_NE(output, nullptr) << error;
  }

  // Each call renders with the next frame number, so successive frames move the transport forward.
  void frame() {
    ASSERT_EQ(session->renderFrame(*instance, input->record(), *output, hosting::transportAtFrame(frames++, 60, 120)),
              ffgl::FF_SUCCESS);
  }

  // Freeze is raised for exactly one rendered frame and then lowered, so the next frame sees a
  // release. Per the test below, the first press shows "Freeze (ON)" and the second press brings
  // back "Freeze".
  void pressFreeze() {
    ASSERT_EQ(instance->setFloat(kFreeze, 1.0f), ffgl::FF_SUCCESS);
    frame();
    ASSERT_EQ(instance->setFloat(kFreeze, 0.0f), ffgl::FF_SUCCESS);
  }

  // FF_GET_PARAMETER_EVENTS with the events pointer null: the number pending.
  ffgl::FFUInt32 pendingCount() {
    // A null events pointer asks only for the count. numEvents starts non-zero, so a result of 0
    // or 1 can come only from the plugin writing it.
    ffgl::GetParamEventsStruct query{0xDEADu, nullptr};
    EXPECT_EQ(module().callPointer(ffgl::FF_GET_PARAMETER_EVENTS, &query, instance->id()).UIntValue,
              ffgl::FF_SUCCESS);
    return query.numEvents;
  }

  std::unique_ptr<hosting::InputTexture> input;
  std::unique_ptr<hosting::HostFramebuffer> output;
  std::uint32_t frames = 0;
};

TEST_F(FreezeEvents, ReportDisplayNameChangesOnceAndClearThem) {
  // Drains anything instantiation raised, so that the counts below start at 0.
  ASSERT_TRUE(instance->takePendingEvents().has_value());
  ASSERT_EQ(pendingCount(), 0u);

  pressFreeze();
  EXPECT_EQ(instance->displayName(kFreeze), std::optional<std::string>("Freeze (ON)"));
  ASSERT_EQ(pendingCount(), 1u);

  // A buffer with no room reports nothing and so clears nothing.
  std::array<ffgl::ParamEventStruct, 4> events;
  // Marks every slot, so that any slot the plugin writes is visible afterwards.
  events.fill({0xEEEEu, 0xEEEEu});
  // A real pointer with room for 0 events is a different request from the null-pointer count
  // query.
  ffgl::GetParamEventsStruct query{0, events.data()};
  ASSERT_EQ(module().callPointer(ffgl::FF_GET_PARAMETER_EVENTS, &query, instance->id()).UIntValue, ffgl::FF_SUCCESS);
  EXPECT_EQ(query.numEvents, 0u);
  EXPECT_EQ(events[0].ParameterNumber, 0xEEEEu);
  ASSERT_EQ(pendingCount(), 1u);

  // Room for 4 events with 1 pending: exactly one is reported, and reporting it removes it from
  // the queue.
  query = {static_cast<ffgl::FFUInt32>(events.size()), events.data()};
  ASSERT_EQ(module().callPointer(ffgl::FF_GET_PARAMETER_EVENTS, &query, instance->id()).UIntValue, ffgl::FF_SUCCESS);
  ASSERT_EQ(query.numEvents, 1u);
  EXPECT_EQ(events[0].ParameterNumber, kFreeze);
  EXPECT_EQ(events[0].eventFlags, ffgl::FF_EVENT_FLAG_DISPLAY_NAME);
  EXPECT_EQ(events[1].ParameterNumber, 0xEEEEu) << "wrote past the events it reported";
  EXPECT_EQ(pendingCount(), 0u);

  // A frame without a press changes no name and raises nothing.
  frame();
  EXPECT_EQ(pendingCount(), 0u);

  // The second press relabels back to "Freeze". The instance's own takePendingEvents sees the same
  // single event and clears the queue, just as the host query does.
  pressFreeze();
  EXPECT_EQ(instance->displayName(kFreeze), std::optional<std::string>("Freeze"));
  const auto released = instance->takePendingEvents();
  ASSERT_TRUE(released.has_value());
  ASSERT_EQ(released->size(), 1u);
  EXPECT_EQ((*released)[0].ParameterNumber, kFreeze);
  EXPECT_EQ((*released)[0].eventFlags, ffgl::FF_EVENT_FLAG_DISPLAY_NAME);
  EXPECT_EQ(pendingCount(), 0u);
}

// maxToWrite is the room the host gives; written is the exact prefix that must appear. For
// example, {3, "Clo"} means only "Clo" changes and no terminator follows.
struct CopyCase {
  ffgl::FFUInt32 maxToWrite;
  const char* written;
};

void PrintTo(const CopyCase& c, std::ostream* out) { *out << "maxToWrite " << c.maxToWrite; }

// Shows each NUL as "\0", so that a stray terminator can be read in the failure message.
std::string visible(const std::string& bytes) {
  std::string text;
  for (char c : bytes) text += c == '\0' ? std::string("\\0") : std::string(1, c);
  return text;
}

// Copies into a buffer full of marks: exactly the written bytes change, with no
// terminating NUL and nothing past maxToWrite.
::testing::AssertionResult copiesExactly(const hosting::PluginModule& module, ffgl::FFUInt32 code,
                                         ffgl::FFUInt32 index, ffgl::FFInstanceID instance, const CopyCase& c) {
  // 32 bytes is more than any maxToWrite used (at most 20), so the bytes past the limit are inside
  // the buffer and get checked.
  std::array<char, 32> buffer;
  buffer.fill(kUnwritten);
  ffgl::GetStringStruct query{index, {buffer.data(), c.maxToWrite}};
  const ffgl::FFResult result = module.callPointer(code, &query, instance).UIntValue;
  if (result != ffgl::FF_SUCCESS) return ::testing::AssertionFailure() << "answered " << result;
  // For maxToWrite 20 and "Clones", this is "Clones" followed by 26 '#'. Bytes 6 to 19 must stay
  // marked, which proves no NUL was written.
  const std::string expected = c.written + std::string(buffer.size() - std::string(c.written).size(), kUnwritten);
  const std::string actual(buffer.data(), buffer.size());
  if (actual == expected) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "buffer holds \"" << visible(actual) << "\", expected \""
                                       << visible(expected) << "\"";
}

std::string copyCaseName(const ::testing::TestParamInfo<CopyCase>& info) {
  return "MaxToWrite" + std::to_string(info.param.maxToWrite);
}

class GroupText : public ModuleTest, public ::testing::WithParamInterface<CopyCase> {};

TEST_P(GroupText, IsCopiedUpToMaxToWriteWithoutNul) {
  // Index 10 is Copies, which sits in the "Clones" group. The instance is null because the group
  // is asked without one.
  EXPECT_TRUE(copiesExactly(module(), ffgl::FF_GET_PARAM_GROUP, 10, nullptr, GetParam()));
}

// 0 writes nothing, 3 cuts the text short, 6 fits it exactly, and 20 leaves room to spare yet
// still adds no NUL.
INSTANTIATE_TEST_SUITE_P(Copies, GroupText,
                         ::testing::Values(CopyCase{0, ""}, CopyCase{3, "Clo"}, CopyCase{6, "Clones"},
                                           CopyCase{20, "Clones"}),
                         copyCaseName);

class DisplayNameText : public FreezeEvents, public ::testing::WithParamInterface<CopyCase> {};

TEST_P(DisplayNameText, IsCopiedUpToMaxToWriteWithoutNul) {
  // After the press the display name is "Freeze (ON)", 11 characters, so a limit of 6 cuts it to
  // "Freeze".
  pressFreeze();
  EXPECT_TRUE(copiesExactly(module(), ffgl::FF_GET_PARAM_DISPLAY_NAME, kFreeze, instance->id(), GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Copies, DisplayNameText,
                         ::testing::Values(CopyCase{0, ""}, CopyCase{6, "Freeze"}, CopyCase{20, "Freeze (ON)"}),
                         copyCaseName);

}  // namespace
