// `ffgl-host bench`: times the plugin frame by frame on the current GL against
// baselines drawn in the same run (a plain copy of the input, the fetch floor of
// each pass, and each pass with its modes folded into constants), and prints them
// beside a cost model that holds on any GPU.
// Every timed draw is waited for with glFinish: a software rasteriser may
// otherwise drop work that a later draw covers, and a GPU queues it anyway.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "tools/ffgl-host/bench/cases.h"
#include "tools/ffgl-host/bench/cost_model.h"
#include "tools/ffgl-host/bench/effect_passes.h"
#include "tools/ffgl-host/bench/finish_draw_timer.h"
#include "tools/ffgl-host/bench/floors.h"
#include "tools/ffgl-host/bench/programs.h"
#include "tools/ffgl-host/bench/report.h"
#include "tools/ffgl-host/bench/scene.h"
#include "tools/ffgl-host/bench/timed_effect.h"
#include "tools/ffgl-host/shared/parameter_assignment.h"
#include "tools/ffgl-host/shared/render_platform.h"
#include "tools/ffgl-host/verbs.h"
#include "tools/hosting/gl_context.h"
#include "tools/hosting/host_session.h"
#include "tools/hosting/input_texture.h"
#include "tools/isolation/crash_guard.h"
#include "tools/isolation/plugin_faults.h"
#include "tools/isolation/verb_supervisor.h"
#include "tools/isolation/verb_worker.h"

namespace ffgl_host {

namespace {

constexpr const char* kUsage =
    "usage: ffgl-host bench [--json] [--frames N] [--warmup N] [--only TEXT] [module]\n"
    "\n"
    "Times the plugin frame by frame on this machine's GL against a plain copy, each\n"
    "pass's fetch floor and each pass with its modes folded, beside a cost model.\n"
    "\n"
    "  --json       the figures as JSON instead of tables\n"
    "  --frames N   timed frames per case (default 20)\n"
    "  --warmup N   untimed frames first, at least 2 so the trail is drawn (default 4)\n"
    "  --only TEXT  only the cases whose label contains TEXT\n"
    "The frame step is ORVAN_FIXED_DT, 0.04 s when unset: a capture every frame.\n"
    "The frames are timed inside the worker process the plugin runs in.\n"
    "Exit codes: 0 timed, 1 a case failed, 2 bad arguments.\n";
// Above the 1/30 s capture period, so every frame captures and all frames cost alike.
constexpr const char* kDefaultFrameStep = "0.04";
constexpr float kBeatsPerMinute = 120.0f;

struct BenchOptions {
  std::string modulePath;
  bool json = false;
  int frames = 20;
  int warmup = 4;
  std::string only;
};

bool parseCount(const std::string& text, int minimum, int& count) {
  char* end = nullptr;
  const long value = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || value < minimum || value > 100000) return false;
  count = static_cast<int>(value);
  return true;
}

bool parseOptions(const VerbInput& input, BenchOptions& options) {
  const std::vector<std::string>& words = input.arguments;
  std::vector<std::string> positional;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    const bool hasValue = i + 1 < words.size();
    if (word == "--json") {
      options.json = true;
    } else if (word == "--frames" && hasValue) {
      if (!parseCount(words[++i], 1, options.frames)) return false;
    } else if (word == "--warmup" && hasValue) {
      if (!parseCount(words[++i], 2, options.warmup)) return false;
    } else if (word == "--only" && hasValue) {
      options.only = words[++i];
    } else if (word.rfind("--", 0) == 0) {
      return false;
    } else {
      positional.push_back(word);
    }
  }
  if (positional.size() > 1) return false;
  options.modulePath = positional.empty() ? input.defaultModule : positional[0];
  return true;
}

const char* glText(GLenum name) {
  const auto* text = reinterpret_cast<const char*>(glGetString(name));
  return text ? text : "?";
}

template <typename Draw>
double millisecondsOf(Draw draw) {
  const auto start = std::chrono::steady_clock::now();
  draw();
  glFinish();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

struct Samples {
  std::vector<double> plugin, copy, captureFloor, trailFloor, finalFloor, floorSum;
  std::vector<double> capturePass, trailPass, trailFullRead, finalPass;
  std::vector<double> captureReplicaDraws, trailReplicaDraws, finalReplicaDraws;
  std::vector<double> captureFolded, trailFolded, finalFolded;
  std::vector<double> timedFrame, drawSum;
  // Per label, in the order the draws first came; a label drawn twice in a frame
  // counts once with both draws' time.
  std::vector<std::pair<std::string, std::vector<double>>> draws;
};

void addDraws(const std::vector<TimedDraw>& frameDraws, std::size_t round, Samples& samples) {
  double sum = 0.0;
  for (const TimedDraw& draw : frameDraws) {
    sum += draw.milliseconds;
    auto found = std::find_if(samples.draws.begin(), samples.draws.end(),
                              [&](const auto& entry) { return entry.first == draw.label; });
    if (found == samples.draws.end()) found = samples.draws.insert(found, {draw.label, {}});
    // One entry per round: a round without this draw counts 0 for it.
    std::vector<double>& series = found->second;
    series.resize(round + 1, 0.0);
    series[round] += draw.milliseconds;
  }
  samples.drawSum.push_back(sum);
}

bool runCase(const hosting::Host& session, const BenchPrograms& programs, const BenchOptions& options, float frameStep,
             const BenchCase& benchCase, CaseResult& result, std::string& error) {
  const std::vector<hosting::ParameterInfo>& parameters = session.metadata().parameters;
  std::unique_ptr<hosting::PluginInstance> instance = session.instantiate(benchCase.width, benchCase.height, error);
  if (!instance) return false;
  std::vector<std::pair<ffgl::FFUInt32, float>> assigned;
  for (const std::string& text : benchCase.assignments) {
    ParameterAssignment assignment;
    if (!parseParameterAssignment(text, parameters, assignment, error)) return false;
    if (instance->setFloat(assignment.index, assignment.value) != ffgl::FF_SUCCESS) {
      error = "the plugin refused " + text;
      return false;
    }
    assigned.emplace_back(assignment.index, assignment.value);
  }
  std::unique_ptr<TimedEffect> timedEffect = TimedEffect::create(benchCase.width, benchCase.height, assigned, error);
  if (!timedEffect) return false;
  // The model works from the values the plugin holds after its own clamping.
  std::vector<float> values(parameters.size(), 0.0f);
  for (const hosting::ParameterInfo& parameter : parameters) {
    if (!hosting::isTextType(parameter.type))
      values[parameter.index] = instance->getFloat(parameter.index).value_or(0.0f);
  }
  result.benchCase = benchCase;
  const EffectSettings settings = settingsFromParameters(parameters, values);
  result.model = modelFrameCost(settings, benchCase.width, benchCase.height, frameStep, options.warmup, options.frames);

  const std::unique_ptr<hosting::HostFramebuffer> output =
      hosting::HostFramebuffer::create(benchCase.width, benchCase.height, error);
  if (!output) return false;
  const hosting::Image input = benchInput(benchCase.scene, benchCase.width, benchCase.height);
  const std::unique_ptr<hosting::InputTexture> picture = hosting::InputTexture::create(input, 0, 0, error);
  if (!picture) return false;
  const std::vector<std::uint8_t> layer =
      historyLayer(benchCase.scene, input, result.model.historyWidth, result.model.historyHeight);
  result.coveredFraction = coveredFraction(layer);
  modelCulledTrail(result.model, layer);
  const std::unique_ptr<BenchFloors> floors =
      BenchFloors::create(programs, result.model, picture->record(), *output, layer, error);
  if (!floors) return false;
  const PassModes modes = passModes(settings, result.model.layouts.front());
  FinishDrawTimer replicaTimer;  // outlives the passes that point at it
  const std::unique_ptr<EffectPasses> passes = EffectPasses::create(modes, error);
  if (!passes) return false;
  const std::unique_ptr<EffectPasses> folded = EffectPasses::createFolded(modes, error);
  if (!folded) return false;
  passes->setDrawTimer(&replicaTimer);

  std::uint32_t frame = 0;
  std::uint32_t timedFrame = 0;
  bool framesSucceeded = true;
  const auto timedEffectFrame = [&] {
    const hosting::Transport transport = hosting::transportAtFrame(timedFrame++, 1.0 / frameStep, kBeatsPerMinute);
    framesSucceeded &= timedEffect->renderFrame(picture->record(), *output, transport);
  };
  const auto pluginFrame = [&] {
    const hosting::Transport transport = hosting::transportAtFrame(frame++, 1.0 / frameStep, kBeatsPerMinute);
    framesSucceeded &= session.renderFrame(*instance, picture->record(), *output, transport) == ffgl::FF_SUCCESS;
  };
  // One round: the plugin's frame, then every baseline once, each waited for. Round
  // by round rather than block by block, so that load from elsewhere on the machine
  // falls on the plugin and its baselines alike. Warm-up rounds keep no samples.
  Samples samples;
  const auto runRound = [&](const FrameLayout& layout, bool keep) {
    const auto time = [&](std::vector<double>& series, const auto& draw) {
      const double milliseconds = millisecondsOf(draw);
      if (keep) series.push_back(milliseconds);
    };
    time(samples.plugin, pluginFrame);
    time(samples.timedFrame, timedEffectFrame);
    const std::vector<TimedDraw> frameDraws = timedEffect->collectDraws();
    if (keep) addDraws(frameDraws, samples.timedFrame.size() - 1, samples);
    time(samples.copy, [&] { floors->drawCopy(); });
    time(samples.captureFloor, [&] { floors->drawCaptureFloor(); });
    time(samples.trailFloor, [&] { floors->drawTrailFloor(); });
    time(samples.finalFloor, [&] { floors->drawFinalFloor(); });
    // A replica's own draws, summed as the effect's draws are.
    const auto replicaDraws = [&](std::vector<double>& series) {
      double sum = 0.0;
      for (const TimedDraw& draw : replicaTimer.collect()) sum += draw.milliseconds;
      if (keep) series.push_back(sum);
    };
    time(samples.capturePass, [&] { passes->drawCapture(*floors, settings); });
    replicaDraws(samples.captureReplicaDraws);
    time(samples.trailPass, [&] { passes->drawTrail(*floors, settings, layout); });
    replicaDraws(samples.trailReplicaDraws);
    const bool trailShaded = passes->trailShadedAny(*floors);
    time(samples.trailFullRead, [&] { passes->drawTrailFullRead(*floors, layout); });
    static_cast<void>(replicaTimer.collect());
    time(samples.finalPass, [&] { passes->drawFinal(*floors, settings, layout); });
    replicaDraws(samples.finalReplicaDraws);
    time(samples.captureFolded, [&] { folded->drawCapture(*floors, settings); });
    time(samples.trailFolded, [&] { folded->drawTrail(*floors, settings, layout); });
    time(samples.finalFolded, [&] { folded->drawFinal(*floors, settings, layout); });
    // A frame whose trail shades nothing (the live picture hides all of it) has no
    // trail pass to set against a floor.
    if (keep) {
      samples.floorSum.push_back(samples.captureFloor.back() * result.model.capturesPerFrame +
                                 (trailShaded ? samples.trailFloor.back() : 0.0) + samples.finalFloor.back());
    }
  };
  for (int i = 0; i < options.warmup; ++i) runRound(result.model.layouts.front(), false);
  for (int i = 0; i < options.frames; ++i) runRound(result.model.layouts[static_cast<std::size_t>(i)], true);
  if (!framesSucceeded) {
    error = "a frame of \"" + benchCase.label + "\" failed";
    return false;
  }
  result.plugin = summarizeTimings(samples.plugin);
  result.copy = summarizeTimings(samples.copy);
  result.captureFloor = summarizeTimings(samples.captureFloor);
  result.trailFloor = summarizeTimings(samples.trailFloor);
  result.finalFloor = summarizeTimings(samples.finalFloor);
  result.floorSum = summarizeTimings(samples.floorSum);
  result.capturePass = summarizeTimings(samples.capturePass);
  result.trailPass = summarizeTimings(samples.trailPass);
  result.trailFullRead = summarizeTimings(samples.trailFullRead);
  result.finalPass = summarizeTimings(samples.finalPass);
  result.captureReplicaDraws = summarizeTimings(samples.captureReplicaDraws);
  result.trailReplicaDraws = summarizeTimings(samples.trailReplicaDraws);
  result.finalReplicaDraws = summarizeTimings(samples.finalReplicaDraws);
  result.captureFolded = summarizeTimings(samples.captureFolded);
  result.trailFolded = summarizeTimings(samples.trailFolded);
  result.finalFolded = summarizeTimings(samples.finalFolded);
  result.timedFrame = summarizeTimings(samples.timedFrame);
  result.drawSum = summarizeTimings(samples.drawSum);
  for (auto& [label, series] : samples.draws) {
    series.resize(samples.timedFrame.size(), 0.0);
    result.draws.push_back({label, summarizeTimings(series)});
  }
  timedEffect.reset();
  if (instance->deinstantiate() != ffgl::FF_SUCCESS) {
    error = "the plugin refused to deinstantiate";
    return false;
  }
  return true;
}

// In the worker: the whole bench, timed here as before, its report handed to the host.
int serveBench(const VerbInput& input) {
  const std::unique_ptr<VerbWorker> worker = VerbWorker::become(input.arguments);
  BenchOptions options;
  if (!worker || !parseOptions({worker->words(), input.defaultModule}, options)) return kExitUsage;
  const auto fail = [&worker](const std::string& message) { worker->fail(kExitFailure, message); };
  const float frameStep = static_cast<float>(std::atof(std::getenv("ORVAN_FIXED_DT")));

  std::string error;
  // Made before the module is loaded (the driver's threads are not the plugin's),
  // and before every GL object below, so that it outlives them all.
  const std::unique_ptr<hosting::GlContext> context = hosting::createHeadlessContext(error);
  if (!context) fail(error);
  std::unique_ptr<hosting::Host> session = worker->openModule(options.modulePath, error);
  if (!session) fail(error);
  std::unique_ptr<BenchPrograms> programs = BenchPrograms::create(error);
  if (!programs) fail(error);

  RunDescription run;
  run.renderer = std::string(glText(GL_VERSION)) + " | " + glText(GL_RENDERER);
  run.warmupFrames = options.warmup;
  run.frames = options.frames;
  run.frameStep = frameStep;
  std::vector<CaseResult> results;
  for (const BenchCase& benchCase : benchCases()) {
    if (benchCase.label.find(options.only) == std::string::npos) continue;
    worker->warn("bench: " + benchCase.label);
    const CrashStage stage("timing the case \"" + benchCase.label + "\"");
    CaseResult result;
    if (!runCase(*session, *programs, options, frameStep, benchCase, result, error)) fail(error);
    results.push_back(result);
  }
  if (results.empty()) fail("no case matches \"" + options.only + "\"");
  worker->print(options.json ? formatBenchJson(run, results) : formatBenchTable(run, results));
  programs.reset();
  std::shared_ptr<hosting::PluginModule> module = session->module();
  session.reset();
  worker->finish(std::move(module));
}

}  // namespace

int runBench(const VerbInput& input) {
  if (isVerbWorker(input.arguments)) return serveBench(input);
  if (asksForHelp(input.arguments)) {
    std::printf("%s\n%s", kUsage, kPluginFaultsHelp);
    return kExitOk;
  }
  BenchOptions options;
  if (!parseOptions(input, options)) {
    std::fprintf(stderr, "%s", kUsage);
    return kExitUsage;
  }
  // Set before the plugin's first frame, in the worker it runs in: it reads the
  // step once per process.
  if (!std::getenv("ORVAN_FIXED_DT")) setEnvironmentVariable("ORVAN_FIXED_DT", kDefaultFrameStep);
  if (!(std::atof(std::getenv("ORVAN_FIXED_DT")) > 0.0)) {
    std::fprintf(stderr, "ffgl-host bench: ORVAN_FIXED_DT must be a frame step above 0 seconds\n");
    return kExitFailure;
  }
  VerbWorkerLaunch launch;
  launch.verb = "bench";
  launch.words = input.arguments;
  return finishVerb("bench", runVerbWorker(launch));
}

}  // namespace ffgl_host
