// Once the history and the trail target exist at a steady size, a frame makes no
// GL object and allocates no memory: hosts call every frame on their render thread,
// where a stray allocation or a new GL object shows as a stutter. The frames go
// through plugMain exactly as a host sends them.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>

#include "ffgl/ffgl_abi.h"
#include "fx/gl/gl_procs.h"
#include "tests/gl/gl_test_helpers.h"
#include "tools/hosting/ffgl_values.h"
#include "tools/hosting/host_framebuffer.h"
#include "tools/hosting/image.h"
#include "tools/hosting/input_texture.h"

extern "C" ffgl::FFMixed FFGL_CALL plugMain(ffgl::FFUInt32 functionCode, ffgl::FFMixed inputValue,
                                            ffgl::FFInstanceID instanceID);

namespace {

// Allocations through operator new, counted only while `countAllocations` is set, so
// that GoogleTest's own bookkeeping stays out of the count.
std::atomic<bool> countAllocations{false};
std::atomic<long> allocations{0};

}  // namespace

// AddressSanitizer brings its own operator new and delete, and the GL driver's
// compiler would end up pairing them with these: under it only GL objects are counted.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kCountsAllocations = false;
#else
constexpr bool kCountsAllocations = true;

void* operator new(std::size_t size) {
  if (countAllocations.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* memory = std::malloc(size != 0 ? size : 1)) return memory;
  throw std::bad_alloc();
}

void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
#endif

namespace {

using gl_test::ScopedProcSwap;

// The loader entries that make GL objects or storage. 2D textures come from
// OpenGL 1.1 calls outside the loader, but every texture the effect draws into
// comes with a framebuffer, which is counted.
int creations = 0;
fx::GlProcs realProcs;

void APIENTRY countingGenFramebuffers(GLsizei n, GLuint* names) {
  ++creations;
  realProcs.glGenFramebuffers(n, names);
}

GLuint APIENTRY countingCreateProgram() {
  ++creations;
  return realProcs.glCreateProgram();
}

GLuint APIENTRY countingCreateShader(GLenum type) {
  ++creations;
  return realProcs.glCreateShader(type);
}

void APIENTRY countingGenVertexArrays(GLsizei n, GLuint* names) {
  ++creations;
  realProcs.glGenVertexArrays(n, names);
}

void APIENTRY countingTexImage3D(GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height,
                                 GLsizei depth, GLint border, GLenum format, GLenum type, const void* pixels) {
  ++creations;
  realProcs.glTexImage3D(target, level, internalFormat, width, height, depth, border, format, type, pixels);
}

constexpr std::uint32_t kWidth = 160;
constexpr std::uint32_t kHeight = 90;
constexpr int kWarmUpFrames = 40;  // more than the default ring's 32 layers: it has wrapped
constexpr int kCountedFrames = 20;

class SteadyState : public gl_test::GlTest {
 protected:
  void SetUp() override {
    GlTest::SetUp();
    if (HasFatalFailure()) return;
    std::string error;
    input = hosting::InputTexture::create(hosting::Image::filled(kWidth, kHeight, {200, 120, 40, 255}), 0, 0, error);
    ASSERT_NE(input, nullptr) << error;
    output = hosting::HostFramebuffer::create(kWidth, kHeight, error);
    ASSERT_NE(output, nullptr) << error;
    ASSERT_EQ(plugMain(ffgl::FF_INITIALISE_V2, hosting::mixedUInt(0), nullptr).UIntValue, ffgl::FF_SUCCESS);
    const ffgl::FFGLViewportStruct viewport{0, 0, kWidth, kHeight};
    const ffgl::FFMixed created = plugMain(ffgl::FF_INSTANTIATE_GL, hosting::mixedPointer(&viewport), nullptr);
    ASSERT_FALSE(hosting::isNullOrFail(created));
    instance = created.PointerValue;
  }

  void TearDown() override {
    if (instance) {
      EXPECT_EQ(plugMain(ffgl::FF_DEINSTANTIATE_GL, hosting::mixedUInt(0), instance).UIntValue, ffgl::FF_SUCCESS);
    }
    plugMain(ffgl::FF_DEINITIALISE, hosting::mixedUInt(0), nullptr);
    input.reset();
    output.reset();
    GlTest::TearDown();
  }

  // What a host sends for one frame: time, beat information, then the frame with
  // its framebuffer bound.
  ffgl::FFResult hostFrame(int index) {
    const double seconds = index / 30.0;
    plugMain(ffgl::FF_SET_TIME, hosting::mixedPointer(&seconds), instance);
    const ffgl::SetBeatinfoStruct beat{120.0f, static_cast<float>(index % 60) / 60.0f};
    plugMain(ffgl::FF_SET_BEATINFO, hosting::mixedPointer(&beat), instance);
    output->bind();
    ffgl::FFGLTextureStruct texture = input->record();
    ffgl::FFGLTextureStruct* textures[] = {&texture};
    const ffgl::ProcessOpenGLStruct record{1, textures, output->name()};
    return plugMain(ffgl::FF_PROCESS_OPENGL, hosting::mixedPointer(&record), instance).UIntValue;
  }

  std::unique_ptr<hosting::InputTexture> input;
  std::unique_ptr<hosting::HostFramebuffer> output;
  ffgl::FFInstanceID instance = nullptr;
};

// What a run of frames did: GL objects made, allocations, frames that failed.
struct Counts {
  int creations = 0;
  long allocations = 0;
  int failedFrames = 0;
};

TEST_F(SteadyState, FramesMakeNoGlObjectAndAllocateNothing) {
  for (int i = 0; i < kWarmUpFrames; ++i) ASSERT_EQ(hostFrame(i), ffgl::FF_SUCCESS) << "warm-up frame " << i;

  realProcs = fx::glProcs;
  auto counted = [&](int first, int frames) {
    ScopedProcSwap<PFNGLGENFRAMEBUFFERSPROC> framebuffers(fx::glProcs.glGenFramebuffers, countingGenFramebuffers);
    ScopedProcSwap<PFNGLCREATEPROGRAMPROC> programs(fx::glProcs.glCreateProgram, countingCreateProgram);
    ScopedProcSwap<PFNGLCREATESHADERPROC> shaders(fx::glProcs.glCreateShader, countingCreateShader);
    ScopedProcSwap<PFNGLGENVERTEXARRAYSPROC> vertexArrays(fx::glProcs.glGenVertexArrays, countingGenVertexArrays);
    ScopedProcSwap<PFNGLTEXIMAGE3DPROC> layers(fx::glProcs.glTexImage3D, countingTexImage3D);
    Counts counts;
    creations = 0;
    allocations = 0;
    countAllocations = true;
    for (int i = first; i < first + frames; ++i) counts.failedFrames += hostFrame(i) != ffgl::FF_SUCCESS;
    countAllocations = false;
    counts.creations = creations;
    counts.allocations = allocations.load();
    return counts;
  };

  const Counts steady = counted(kWarmUpFrames, kCountedFrames);
  EXPECT_EQ(steady.failedFrames, 0);
  EXPECT_EQ(steady.creations, 0) << "GL objects made in steady-state frames";
  if (kCountsAllocations) {
    EXPECT_EQ(steady.allocations, 0) << "allocations in " << kCountedFrames << " steady-state frames";
  }

  // The counters do see real work: more copies grow the ring into a new store.
  ffgl::SetParameterStruct copies{};
  copies.ParameterNumber = 10;
  copies.NewParameterValue = hosting::mixedFloat(20.0f);
  ASSERT_EQ(plugMain(ffgl::FF_SET_PARAMETER, hosting::mixedPointer(&copies), instance).UIntValue, ffgl::FF_SUCCESS);
  const Counts afterGrowth = counted(kWarmUpFrames + kCountedFrames, 1);
  EXPECT_EQ(afterGrowth.failedFrames, 0);
  EXPECT_GT(afterGrowth.creations, 0);
  if (kCountsAllocations) {
    EXPECT_GT(afterGrowth.allocations, 0);
  }
}

}  // namespace
