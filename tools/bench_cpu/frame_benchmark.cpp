// One ProcessOpenGL call of the effect with the GL stubbed out: what a frame costs
// the host's render thread apart from the GPU. Sizing, the capture decision, the
// copy table, registry reads and the uniform uploads all run as in a host; each
// GL call costs one counted function call. Besides the time, every case reports
// per steady-state frame its GL calls, GL object creations and heap allocations.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "effects/cloneweave/cloneweave.h"
#include "tools/bench_cpu/allocation_counter.h"
#include "tools/bench_cpu/gl_stubs.h"

namespace {

using ParameterValues = std::vector<std::pair<const char*, float>>;

constexpr ffgl::FFUInt32 kWidth = 1920;
constexpr ffgl::FFUInt32 kHeight = 1080;
constexpr ffgl::FFUInt32 kInputTexture = 1000;
constexpr ffgl::FFUInt32 kHostFramebuffer = 2000;
// Enough for the ring to fill and every target to exist at its final size.
constexpr int kWarmupFrames = 200;
constexpr int kCountedFrames = 1000;

// Option values are the option's index.
const ParameterValues kWorstCase = {{"Copies", 32.0f}, {"Blur Older", 1.0f}, {"Quality", 2.0f},
                                    {"Direction", 8.0f}, {"Float", 1.0f},     {"Look", 7.0f}};

bool setParameter(cloneweave::Cloneweave& effect, const char* name, float value) {
  for (ffgl::FFUInt32 index = 0; index < effect.GetNumParams(); ++index) {
    if (effect.GetParamInfo(index)->name == name) return effect.SetFloatParameter(index, value) == ffgl::FF_SUCCESS;
  }
  return false;
}

void steadyFrame(benchmark::State& state, const ParameterValues& parameters) {
  bench_cpu::installGlStubs();
  auto effect = std::make_unique<cloneweave::Cloneweave>();
  if (effect->InitGL(ffgl::FFGLViewportStruct{0, 0, kWidth, kHeight}) != ffgl::FF_SUCCESS) {
    state.SkipWithError("the effect did not set up on the stubbed GL");
    return;
  }
  for (const auto& [name, value] : parameters) {
    if (!setParameter(*effect, name, value)) {
      state.SkipWithError((std::string("no parameter ") + name).c_str());
      return;
    }
  }
  ffgl::FFGLTextureStruct input{kWidth, kHeight, kWidth, kHeight, kInputTexture};
  ffgl::FFGLTextureStruct* inputs[] = {&input};
  const ffgl::ProcessOpenGLStruct frame{1, inputs, kHostFramebuffer};
  for (int i = 0; i < kWarmupFrames; ++i) effect->ProcessOpenGL(&frame);

  const bench_cpu::GlCallCounts glBefore = bench_cpu::glCallCounts();
  const long allocationsBefore = bench_cpu::allocationCount();
  for (int i = 0; i < kCountedFrames; ++i) effect->ProcessOpenGL(&frame);
  const long allocationsAfter = bench_cpu::allocationCount();
  const bench_cpu::GlCallCounts glAfter = bench_cpu::glCallCounts();
  const double frames = kCountedFrames;
  state.counters["gl_calls"] = static_cast<double>(glAfter.calls - glBefore.calls) / frames;
  state.counters["gl_creations"] = static_cast<double>(glAfter.creations - glBefore.creations) / frames;
  state.counters["allocations"] = static_cast<double>(allocationsAfter - allocationsBefore) / frames;

  for (auto _ : state) {
    benchmark::DoNotOptimize(effect->ProcessOpenGL(&frame));
  }
  effect->DeInitGL();
}

void BM_DefaultFrame(benchmark::State& state) { steadyFrame(state, {}); }
void BM_WorstCaseFrame(benchmark::State& state) { steadyFrame(state, kWorstCase); }

BENCHMARK(BM_DefaultFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WorstCaseFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  // A fixed step above the 1/30 s capture period: every frame captures, the
  // busiest steady state there is. The effect reads the variable once, at its
  // first frame.
  setenv("ORVAN_FIXED_DT", "0.04", 1);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
