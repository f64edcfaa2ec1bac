// Whatever a host gets wrong, plugMain answers FF_FAIL (or null where the
// standard answers with a null text) and never crashes: bad instance
// identifiers, null structs, indices past the end, values that are not numbers,
// long texts and frame records without a usable texture.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "tests/support/host_fixture.h"
#include "tests/support/host_gl_state.h"
#include "tests/support/host_pixels.h"
#include "tools/hosting/ffgl_values.h"
#include "tools/hosting/gl_state.h"
#include "tools/hosting/host_framebuffer.h"
#include "tools/hosting/input_texture.h"

namespace {

using testing_support::InstanceTest;

// FF_GET_PARAMETER documents no failure: a parameter that does not exist reads
// as 0, which FailOrZero accepts beside FF_FAIL.
enum class Answer { Fail, NullOrFail, FailOrZero };
// Global calls send a null instance identifier (see scoped); Instance calls send the live
// instance's identifier.
enum class Scope { Global, Instance };

// Valid inputs for every code, alive for the call; a test breaks one thing.
struct CallInputs {
  // Copying is deleted because members point into the object itself: string into text, textures
  // into texture, and frame into textures. A copy would still point into the original.
  CallInputs() = default;
  CallInputs(const CallInputs&) = delete;
  CallInputs& operator=(const CallInputs&) = delete;

  // Parameter 10 and 12.0 are the same number and value that UnknownInstance reads back from the
  // live instance after each call.
  ffgl::SetParameterStruct setParameter{10, hosting::mixedFloat(12.0f)};
  double seconds = 1.0;
  ffgl::FFGLViewportStruct viewport{0, 0, 160, 90};
  ffgl::SetBeatinfoStruct beat{120.0f, 0.25f};
  ffgl::SetHostinfoStruct hostInfo{"ffgl-host test", "1.0"};
  ffgl::SetParameterElementValueStruct elementValue{0, 0, hosting::mixedFloat(0.0f)};
  ffgl::GetParameterElementNameStruct element{0, 0};
  ffgl::GetRangeStruct range{10, {0.0f, 0.0f}};
  ffgl::GetParamEventsStruct events{0, nullptr};
  std::array<char, 64> text{};
  // Asks about parameter 19 into the 64-byte text buffer, with 63 as the size given, one byte
  // short of the array.
  ffgl::GetStringStruct string{19, {text.data(), 63}};
  // Zeroed here; SetUp overwrites it with the input texture's record before any call.
  ffgl::FFGLTextureStruct texture{};
  ffgl::FFGLTextureStruct* textures[1] = {&texture};
  // One input texture, reached through textures; HostFBO stays 0 until SetUp stores the host
  // framebuffer's name.
  ffgl::ProcessOpenGLStruct frame{1, textures, 0};
};

// One row of a test table: the code to send, which answers count as a refusal, which identifier to
// send, and how to build the argument.
struct BadCall {
  const char* label;
  ffgl::FFUInt32 code;
  Answer answer;
  Scope scope;
  // May change a field of the shared inputs before returning a pointer into them, so the pointer
  // stays valid for the whole call; the index is used only by the indexed tables.
  ffgl::FFMixed (*input)(CallInputs& in, ffgl::FFUInt32 index);
};

std::string labelOf(const BadCall& call) { return call.label; }
void PrintTo(const BadCall& call, std::ostream* out) { *out << call.label; }

::testing::AssertionResult isFailure(ffgl::FFMixed result, Answer answer) {
  // FailOrZero also accepts an UIntValue of 0, for example GetParameter on index 25.
  const bool failed = answer == Answer::Fail         ? hosting::isFail(result)
                      : answer == Answer::NullOrFail ? hosting::isNullOrFail(result)
                                                     : hosting::isFail(result) || result.UIntValue == 0;
  if (failed) return ::testing::AssertionSuccess();
  // A failed check prints the whole answer as 16 hex digits read through PointerValue, whatever
  // the code was meant to return.
  char text[32];
  std::snprintf(text, sizeof text, "0x%016llx",
                static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(result.PointerValue)));
  const char* expected = answer == Answer::Fail         ? "FF_FAIL"
                         : answer == Answer::NullOrFail ? "null or FF_FAIL"
                                                        : "FF_FAIL or 0";
  return ::testing::AssertionFailure() << "answered " << text << " instead of " << expected;
}

ffgl::FFMixed uintInput(ffgl::FFUInt32 value) { return hosting::mixedUInt(value); }

// The host side of a frame: an input picture and the host's own framebuffer.
class BadInputTest : public InstanceTest {
 protected:
  void SetUp() override {
    // Returns early after a fatal failure in the base setup, which leaves no usable module or
    // instance for the steps below.
    InstanceTest::SetUp();
    if (HasFatalFailure()) return;
    std::string error;
    input = hosting::InputTexture::create(hosting::Image::filled(kWidth, kHeight, {40, 80, 120, 255}), 0, 0, error);
    ASSERT_NE(input, nullptr) << error;
    output = hosting::HostFramebuffer::create(kWidth, kHeight, error);
    ASSERT_NE(output, nullptr) << error;
    // The host framebuffer starts as one known colour and stays bound, so a refused frame can be
    // checked for having drawn nothing.
    output->fill(kUntouched);
    output->bind();
    // Copies the input texture's record into the slot that frame reaches through textures.
    in.texture = input->record();
    in.frame.HostFBO = output->name();
  }

  // Builds the argument from the shared inputs and the index, then sends the code with the given
  // identifier through the module's entry point.
  ffgl::FFMixed call(const BadCall& bad, ffgl::FFUInt32 index, ffgl::FFInstanceID id) {
    return module().call(bad.code, bad.input(in, index), id);
  }
  ffgl::FFInstanceID scoped(const BadCall& bad) const {
    return bad.scope == Scope::Instance ? instance->id() : nullptr;
  }

  // The colour the host framebuffer holds before any call; UnusableFrame compares every pixel to
  // it with a tolerance of 0.
  static constexpr hosting::Rgba8 kUntouched = {7, 77, 177, 17};

  std::unique_ptr<hosting::InputTexture> input;
  std::unique_ptr<hosting::HostFramebuffer> output;
  CallInputs in;
};

// --- Instance identifiers the plugin never handed out, or took back ---------

enum class BadInstance { Null, Dangling, Garbage, FailSentinel };

// Used for test names and PrintTo; the final return is reached only for a value outside the four
// enumerators.
const char* badInstanceName(BadInstance kind) {
  switch (kind) {
    case BadInstance::Null: return "Null";
    case BadInstance::Dangling: return "Dangling";
    case BadInstance::Garbage: return "Garbage";
    case BadInstance::FailSentinel: return "FailSentinel";
  }
  return "";
}
void PrintTo(BadInstance kind, std::ostream* out) { *out << badInstanceName(kind); }

// Codes that take an instance identifier, each with an otherwise valid argument, so any refusal
// comes from the identifier alone.
const BadCall kInstanceCalls[] = {
    {"GetParameterDisplay", ffgl::FF_GET_PARAMETER_DISPLAY, Answer::NullOrFail, Scope::Instance,
     [](CallInputs&, ffgl::FFUInt32) { return uintInput(0); }},
    {"SetParameter", ffgl::FF_SET_PARAMETER, Answer::Fail, Scope::Instance,
     [](CallInputs& in, ffgl::FFUInt32) { return hosting::mixedPointer(&in.setParameter); }},
    {"GetParameter", ffgl::FF_GET_PARAMETER, Answer::Fail, Scope::Instance,
     [](CallInputs&, ffgl::FFUInt32) { return uintInput(10); }},
    {"GetInputStatus", ffgl::FF_GET_INPUT_STATUS, Answer::Fail, Scope::Instance,
     [](CallInputs&, ffgl::FFUInt32) { return uintInput(0); }},
    {"ProcessOpenGL", ffgl::FF_PROCESS_OPENGL, Answer::Fail, Scope::Instance,
     [](CallInputs& in, ffgl::FFUInt32) { return hosting::mixedPointer(&in.frame); }},
    {"DeinstantiateGL", ffgl::FF_DEINSTANTIATE_GL, Answer::Fail, Scope::Instance,
     [](CallInputs&, ffgl::FFUInt32) { return uintInput(0); }},
    {"SetTime", ffgl::FF_SET_TIME, Answer::Fail, Scope::Instance,
     [](CallInputs& in, ffgl::FFUInt32) { return hosting::mixedPointer(&in.seconds); }},
    {"Connect", ffgl::FF_CONNECT, Answer::Fail, Scope::Instance,
     [](CallInputs&, ffgl::FFUInt32) { return uintInput(0); }},
    {"Disconnect", ffgl::FF_DISCONNECT, Answer::Fail, Scope::Instance,
     [](CallInputs&, ffgl::FFUInt32) { return uintInput(0); }},
    {"Resize", ffgl::FF_RESIZE, Answer::Fail, Scope::Instance,
     [](CallInputs& in, ffgl::FFUInt32) { return hosting::mixedPointer(&in.viewport); }},
    {"SetParameterElementValue", ffgl::FF_SET_PARAMETER_ELEMENT_VALUE, Answer::Fail, Scope::Instance,
     [](CallInputs& in, ffgl::FFUInt32) { return hosting::mixedPointer(&in.elementValue); }},
    {"SetBeatInfo", ffgl::FF_SET_BEATINFO, Answer::Fail, Scope::Instance,
     [](CallInputs& in, ffgl::FFUInt32) { return hosting::mixedPointer(&in.beat); }},
    {"SetHostInfo", ffgl::FF_SET_HOSTINFO, Answer::Fail, Scope::Instance,
     [](CallInputs& in, ffgl::FFUInt32) { return hosting::mixedPointer(&in.hostInfo); }},
    {"SetSampleRate", ffgl::FF_SET_SAMPLERATE, Answer::Fail, Scope::Instance,
     [](CallInputs&, ffgl::FFUInt32) { return uintInput(44100); }},
    {"GetParameterEvents", ffgl::FF_GET_PARAMETER_EVENTS, Answer::Fail, Scope::Instance,
     [](CallInputs& in, ffgl::FFUInt32) { return hosting::mixedPointer(&in.events); }},
    {"EnablePluginCap", ffgl::FF_ENABLE_PLUGIN_CAP, Answer::Fail, Scope::Instance,
     [](CallInputs&, ffgl::FFUInt32) { return uintInput(ffgl::FF_CAP_TOP_LEFT_TEXTURE_ORIENTATION); }},
    {"GetParamDisplayName", ffgl::FF_GET_PARAM_DISPLAY_NAME, Answer::Fail, Scope::Instance,
     [](CallInputs& in, ffgl::FFUInt32) { return hosting::mixedPointer(&in.string); }},
};

// Each of the four bad identifiers is crossed with every row of kInstanceCalls.
class UnknownInstance : public BadInputTest,
                        public ::testing::WithParamInterface<std::tuple<BadInstance, BadCall>> {
 protected:
  ffgl::FFInstanceID badIdentifier(BadInstance kind) {
    switch (kind) {
      case BadInstance::Null: return nullptr;
      // Makes a second instance, keeps its identifier and deinstantiates it, so the identifier was
      // handed out once and has since been taken back.
      case BadInstance::Dangling: {
        std::string error;
        std::unique_ptr<hosting::PluginInstance> gone = session->instantiate(kWidth, kHeight, error);
        if (!gone) {
          ADD_FAILURE() << error;
          return nullptr;
        }
        const ffgl::FFInstanceID id = gone->id();
        EXPECT_EQ(gone->deinstantiate(), ffgl::FF_SUCCESS);
        // Binds the host framebuffer again after the second instance is made and removed, so the
        // call under test starts from the binding SetUp made.
        output->bind();
        return id;
      }
      // Points at the fixture's 512 bytes of 0xA5, which stay alive for the whole test.
      case BadInstance::Garbage: return garbage.data();
      // All 32 low bits set, zero-extended to pointer width and passed as an identifier.
      case BadInstance::FailSentinel: return reinterpret_cast<ffgl::FFInstanceID>(std::uintptr_t{0xFFFFFFFFu});
    }
    return nullptr;
  }

  // Looks like an object to a plugin that trusts the pointer: any use of it as
  // one crashes.
  std::vector<unsigned char> garbage = std::vector<unsigned char>(512, 0xA5);
};

// Besides being refused, the call must leave parameter 10 of the live instance at 12.0. A
// SetParameter routed to the wrong object would also write 12.0, but other codes would have to
// leave it as well.
TEST_P(UnknownInstance, IsRefused) {
  const auto& [kind, bad] = GetParam();
  const ffgl::FFInstanceID id = badIdentifier(kind);
  EXPECT_TRUE(isFailure(call(bad, 0, id), bad.answer));
  EXPECT_EQ(instance->getFloat(10), std::optional<float>(12.0f)) << "the live instance was touched";
}

// Test names join the identifier kind and the call label, for example Null_SetParameter.
INSTANTIATE_TEST_SUITE_P(Codes, UnknownInstance,
                         ::testing::Combine(::testing::Values(BadInstance::Null, BadInstance::Dangling,
                                                              BadInstance::Garbage, BadInstance::FailSentinel),
                                            ::testing::ValuesIn(kInstanceCalls)),
                         [](const auto& info) {
                           return std::string(badInstanceName(std::get<0>(info.param))) + "_" +
                                  std::get<1>(info.param).label;
                         });

// --- Null where a struct pointer belongs -------------------------------------

ffgl::FFMixed nullInput(CallInputs&, ffgl::FFUInt32) { return hosting::mixedPointer(nullptr); }

// Codes whose argument is a struct pointer, sent null instead; Global rows also send a null
// identifier.
const BadCall kNullStructCalls[] = {
    {"SetParameter", ffgl::FF_SET_PARAMETER, Answer::Fail, Scope::Instance, nullInput},
    {"ProcessOpenGL", ffgl::FF_PROCESS_OPENGL, Answer::Fail, Scope::Instance, nullInput},
    {"InstantiateGL", ffgl::FF_INSTANTIATE_GL, Answer::NullOrFail, Scope::Global, nullInput},
    {"SetTime", ffgl::FF_SET_TIME, Answer::Fail, Scope::Instance, nullInput},
    {"Resize", ffgl::FF_RESIZE, Answer::Fail, Scope::Instance, nullInput},
    {"GetParameterElementName", ffgl::FF_GET_PARAMETER_ELEMENT_NAME, Answer::NullOrFail, Scope::Global, nullInput},
    {"GetParameterElementValue", ffgl::FF_GET_PARAMETER_ELEMENT_VALUE, Answer::Fail, Scope::Global, nullInput},
    {"SetParameterElementValue", ffgl::FF_SET_PARAMETER_ELEMENT_VALUE, Answer::Fail, Scope::Instance, nullInput},
    {"SetBeatInfo", ffgl::FF_SET_BEATINFO, Answer::Fail, Scope::Instance, nullInput},
    {"SetHostInfo", ffgl::FF_SET_HOSTINFO, Answer::Fail, Scope::Instance, nullInput},
    {"GetRange", ffgl::FF_GET_RANGE, Answer::Fail, Scope::Global, nullInput},
    {"GetThumbnail", ffgl::FF_GET_THUMBNAIL, Answer::Fail, Scope::Global, nullInput},
    {"GetFileParameterExtension", ffgl::FF_GET_FILE_PARAMETER_EXTENSION, Answer::NullOrFail, Scope::Global,
     nullInput},
    {"GetParameterEvents", ffgl::FF_GET_PARAMETER_EVENTS, Answer::Fail, Scope::Instance, nullInput},
    {"GetSeparatorElementIndex", ffgl::FF_GET_SEPARATOR_ELEMENT_INDEX, Answer::Fail, Scope::Global, nullInput},
    {"GetParamGroup", ffgl::FF_GET_PARAM_GROUP, Answer::Fail, Scope::Global, nullInput},
    {"GetParamDisplayName", ffgl::FF_GET_PARAM_DISPLAY_NAME, Answer::Fail, Scope::Instance, nullInput},
};

class NullStruct : public BadInputTest, public ::testing::WithParamInterface<BadCall> {};

TEST_P(NullStruct, IsRefused) {
  // The index 0 is ignored by nullInput; only the null argument and the row's scope matter.
  EXPECT_TRUE(isFailure(call(GetParam(), 0, scoped(GetParam())), GetParam().answer));
}

INSTANTIATE_TEST_SUITE_P(Codes, NullStruct, ::testing::ValuesIn(kNullStructCalls),
                         [](const auto& info) { return labelOf(info.param); });

// --- Parameter indices past the end ------------------------------------------

const BadCall kIndexedCalls[] = {
    {"GetParameterName", ffgl::FF_GET_PARAMETER_NAME, Answer::NullOrFail, Scope::Global,
     [](CallInputs&, ffgl::FFUInt32 index) { return uintInput(index); }},
    {"GetParameterDefault", ffgl::FF_GET_PARAMETER_DEFAULT, Answer::Fail, Scope::Global,
     [](CallInputs&, ffgl::FFUInt32 index) { return uintInput(index); }},
    {"GetParameterDisplay", ffgl::FF_GET_PARAMETER_DISPLAY, Answer::NullOrFail, Scope::Instance,
     [](CallInputs&, ffgl::FFUInt32 index) { return uintInput(index); }},
    {"SetParameter", ffgl::FF_SET_PARAMETER, Answer::Fail, Scope::Instance,
     [](CallInputs& in, ffgl::FFUInt32 index) {
       // Writes into the shared struct; gtest builds a new fixture for each test, so the change
       // does not carry over.
       in.setParameter.ParameterNumber = index;
       return hosting::mixedPointer(&in.setParameter);
     }},
    {"GetParameter", ffgl::FF_GET_PARAMETER, Answer::FailOrZero, Scope::Instance,
     [](CallInputs&, ffgl::FFUInt32 index) { return uintInput(index); }},
    {"GetParameterType", ffgl::FF_GET_PARAMETER_TYPE, Answer::Fail, Scope::Global,
     [](CallInputs&, ffgl::FFUInt32 index) { return uintInput(index); }},
    {"GetNumParameterElements", ffgl::FF_GET_NUM_PARAMETER_ELEMENTS, Answer::Fail, Scope::Global,
     [](CallInputs&, ffgl::FFUInt32 index) { return uintInput(index); }},
    {"GetParameterUsage", ffgl::FF_GET_PARAMETER_USAGE, Answer::Fail, Scope::Global,
     [](CallInputs&, ffgl::FFUInt32 index) { return uintInput(index); }},
    {"GetParameterElementName", ffgl::FF_GET_PARAMETER_ELEMENT_NAME, Answer::NullOrFail, Scope::Global,
     [](CallInputs& in, ffgl::FFUInt32 index) {
       // GetParameterElementName and GetParameterElementValue share in.element; each test sets its
       // own index first.
       in.element.ParameterNumber = index;
       return hosting::mixedPointer(&in.element);
     }},
    {"GetParameterElementValue", ffgl::FF_GET_PARAMETER_ELEMENT_VALUE, Answer::Fail, Scope::Global,
     [](CallInputs& in, ffgl::FFUInt32 index) {
       in.element.ParameterNumber = index;
       return hosting::mixedPointer(&in.element);
     }},
    {"SetParameterElementValue", ffgl::FF_SET_PARAMETER_ELEMENT_VALUE, Answer::Fail, Scope::Instance,
     [](CallInputs& in, ffgl::FFUInt32 index) {
       in.elementValue.ParameterNumber = index;
       return hosting::mixedPointer(&in.elementValue);
     }},
    {"GetRange", ffgl::FF_GET_RANGE, Answer::Fail, Scope::Global,
     [](CallInputs& in, ffgl::FFUInt32 index) {
       in.range.parameterNumber = index;
       return hosting::mixedPointer(&in.range);
     }},
    {"GetParameterVisibility", ffgl::FF_GET_PRAMETER_VISIBILITY, Answer::Fail, Scope::Global,
     [](CallInputs&, ffgl::FFUInt32 index) { return uintInput(index); }},
    {"GetParamGroup", ffgl::FF_GET_PARAM_GROUP, Answer::Fail, Scope::Global,
     [](CallInputs& in, ffgl::FFUInt32 index) {
       // GetParamGroup and GetParamDisplayName write into in.string, whose buffer is text, which
       // lets the test check that nothing was written.
       in.string.parameterNumber = index;
       return hosting::mixedPointer(&in.string);
     }},
    {"GetParamDisplayName", ffgl::FF_GET_PARAM_DISPLAY_NAME, Answer::Fail, Scope::Instance,
     [](CallInputs& in, ffgl::FFUInt32 index) {
       in.string.parameterNumber = index;
       return hosting::mixedPointer(&in.string);
     }},
};

// Index 25 and the largest 32-bit index are each crossed with every row of kIndexedCalls.
class IndexPastTheEnd : public BadInputTest,
                        public ::testing::WithParamInterface<std::tuple<ffgl::FFUInt32, BadCall>> {};

TEST_P(IndexPastTheEnd, IsRefused) {
  const auto& [index, bad] = GetParam();
  EXPECT_TRUE(isFailure(call(bad, index, scoped(bad)), bad.answer));
  // text starts zeroed, so a nonzero first byte means some call wrote a name; calls that do not
  // use in.string leave it untouched.
  EXPECT_EQ(in.text[0], '\0') << "a text was written for a parameter that does not exist";
}

// Test names end with the index, for example GetRange_25 or GetRange_4294967295.
INSTANTIATE_TEST_SUITE_P(Codes, IndexPastTheEnd,
                         ::testing::Combine(::testing::Values(25u, 0xFFFFFFFFu), ::testing::ValuesIn(kIndexedCalls)),
                         [](const auto& info) {
                           return std::get<1>(info.param).label + std::string("_") +
                                  std::to_string(std::get<0>(info.param));
                         });

// Option elements past the last one, and inputs past the one an effect takes.
const BadCall kElementCalls[] = {
    {"ElementNamePastLastOption", ffgl::FF_GET_PARAMETER_ELEMENT_NAME, Answer::NullOrFail, Scope::Global,
     [](CallInputs& in, ffgl::FFUInt32) {
       // Parameter 0, element 10: the index lies past the last option, and the same struct is used
       // for names and values.
       in.element = {0, 10};
       return hosting::mixedPointer(&in.element);
     }},
    {"ElementValuePastLastOption", ffgl::FF_GET_PARAMETER_ELEMENT_VALUE, Answer::Fail, Scope::Global,
     [](CallInputs& in, ffgl::FFUInt32) {
       in.element = {0, 10};
       return hosting::mixedPointer(&in.element);
     }},
    {"InputStatusOfSecondInput", ffgl::FF_GET_INPUT_STATUS, Answer::Fail, Scope::Instance,
     [](CallInputs&, ffgl::FFUInt32) { return uintInput(1); }},
};

class ElementPastTheEnd : public BadInputTest, public ::testing::WithParamInterface<BadCall> {};

TEST_P(ElementPastTheEnd, IsRefused) {
  EXPECT_TRUE(isFailure(call(GetParam(), 0, scoped(GetParam())), GetParam().answer));
}

INSTANTIATE_TEST_SUITE_P(Codes, ElementPastTheEnd, ::testing::ValuesIn(kElementCalls),
                         [](const auto& info) { return labelOf(info.param); });

// --- Values that are not numbers ---------------------------------------------

class NotANumber : public BadInputTest, public ::testing::WithParamInterface<std::tuple<ffgl::FFUInt32, float>> {};

// NaN and both infinities must be refused with FF_FAIL, leaving the value and its displayed text
// as they were. Reads are optional, so a parameter that cannot be read compares as empty both
// before and after.
TEST_P(NotANumber, IsRefusedAndKeepsTheValue) {
  const auto& [index, value] = GetParam();
  const std::optional<float> before = instance->getFloat(index);
  const std::optional<std::string> shownBefore = instance->display(index);
  EXPECT_EQ(instance->setFloat(index, value), ffgl::FF_FAIL);
  EXPECT_EQ(instance->getFloat(index), before);
  EXPECT_EQ(instance->display(index), shownBefore);
}

// An option, a colour channel, a slider and an event.
INSTANTIATE_TEST_SUITE_P(Values, NotANumber,
                         ::testing::Combine(::testing::Values(0u, 1u, 10u, 19u),
                                            ::testing::Values(std::numeric_limits<float>::quiet_NaN(),
                                                              std::numeric_limits<float>::infinity(),
                                                              -std::numeric_limits<float>::infinity())),
                         [](const auto& info) {
                           // Names such as Parameter0_NaN or Parameter10_PlusInf; the sign of an
                           // infinity picks PlusInf or MinusInf.
                           const float value = std::get<1>(info.param);
                           return "Parameter" + std::to_string(std::get<0>(info.param)) +
                                  (std::isnan(value) ? "_NaN" : value > 0 ? "_PlusInf" : "_MinusInf");
                         });

// --- Long texts --------------------------------------------------------------

TEST_F(BadInputTest, HostInfoTextsLongerThan4096BytesAreTakenSafely) {
  // Both texts are 5000 bytes, past the 4096 named in the test.
  const std::string name(5000, 'n');
  const std::string version(5000, 'v');
  in.hostInfo = {name.c_str(), version.c_str()};
  // Either FF_SUCCESS or FF_FAIL counts; what matters is that the instance still works afterwards.
  const ffgl::FFResult result = module().callPointer(ffgl::FF_SET_HOSTINFO, &in.hostInfo, instance->id()).UIntValue;
  EXPECT_TRUE(result == ffgl::FF_SUCCESS || result == ffgl::FF_FAIL) << result;
  // The frame record is still intact here, so processing it must succeed after the long texts.
  EXPECT_EQ(instance->processFrame(in.frame), ffgl::FF_SUCCESS);
}

// --- Frame records without a usable input texture ----------------------------

struct BadFrame {
  const char* label;
  // Breaks exactly one field of otherwise valid frame inputs.
  void (*spoil)(CallInputs& in);
};

void PrintTo(const BadFrame& frame, std::ostream* out) { *out << frame.label; }

// NullTextureEntry clears the slot that frame reaches through inputTextures; the last three keep
// the pointers valid but spoil the texture record itself.
const BadFrame kBadFrames[] = {
    {"NoInputTextures", [](CallInputs& in) { in.frame.numInputTextures = 0; }},
    {"NullTextureArray", [](CallInputs& in) { in.frame.inputTextures = nullptr; }},
    {"NullTextureEntry", [](CallInputs& in) { in.textures[0] = nullptr; }},
    {"TextureHandleZero", [](CallInputs& in) { in.texture.Handle = 0; }},
    {"TextureWidthZero", [](CallInputs& in) { in.texture.Width = 0; }},
    {"TextureHeightZero", [](CallInputs& in) { in.texture.Height = 0; }},
};

class UnusableFrame : public BadInputTest, public ::testing::WithParamInterface<BadFrame> {};

// The GL state captured before the call must match the state after it, and the host framebuffer
// must still hold kUntouched in every pixel.
TEST_P(UnusableFrame, FailsAndLeavesTheHostAlone) {
  GetParam().spoil(in);
  const hosting::GlStateSnapshot before = hosting::captureGlState();
  EXPECT_EQ(instance->processFrame(in.frame), ffgl::FF_FAIL);
  EXPECT_TRUE(testing_support::sameGlState(before, hosting::captureGlState()));
  EXPECT_TRUE(testing_support::allPixelsNear(output->read(), kUntouched, 0));
}

INSTANTIATE_TEST_SUITE_P(Records, UnusableFrame, ::testing::ValuesIn(kBadFrames),
                         [](const auto& info) { return std::string(info.param.label); });

// Here the ProcessOpenGLStruct pointer itself is null rather than a field inside it; the same
// checks on GL state and pixels apply.
TEST_F(BadInputTest, NullFrameRecordFailsAndLeavesTheHostAlone) {
  const hosting::GlStateSnapshot before = hosting::captureGlState();
  EXPECT_EQ(module().callPointer(ffgl::FF_PROCESS_OPENGL, nullptr, instance->id()).UIntValue, ffgl::FF_FAIL);
  EXPECT_TRUE(testing_support::sameGlState(before, hosting::captureGlState()));
  EXPECT_TRUE(testing_support::allPixelsNear(output->read(), kUntouched, 0));
}

}  // namespace
