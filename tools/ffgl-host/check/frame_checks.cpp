#include "tools/ffgl-host/check/frame_checks.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tools/ffgl-host/check/gl_object_count.h"
#include "tools/ffgl-host/check/host_picture.h"
#include "tools/isolation/crash_guard.h"
#include "tools/isolation/own_memory.h"
#include "tools/hosting/frame_record.h"
#include "tools/hosting/gl_context.h"
#include "tools/hosting/gl_state.h"
#include "tools/hosting/host_framebuffer.h"
#include "tools/hosting/host_state_table.h"
#include "tools/hosting/input_texture.h"
#include "tools/hosting/transport.h"

namespace ffgl_host {

namespace {

constexpr double kFramesPerSecond = 30.0;
constexpr float kBeatsPerMinute = 120.0f;
// The colour the host's output holds before each frame, as a host clears it.
constexpr hosting::Rgba8 kHostClearColour = {16, 32, 48, 255};
// Each input of a mixer shows another moment of the picture sequence.
constexpr std::uint32_t kInputPictureStep = 3;

// One instance with its own inputs and output, as a host keeps them per layer.
struct Layer {
  std::unique_ptr<hosting::PluginInstance> instance;
  std::vector<std::unique_ptr<hosting::InputTexture>> inputs;
  std::unique_ptr<hosting::HostFramebuffer> output;
  std::uint32_t pictureOffset = 0;  // which pictures of the sequence it is fed
  // What each call must hand back: the context's state, every item of the
  // host-state table but those of the host's own objects.
  std::vector<hosting::HostStateItem> watched;
  // This layer's input textures and output framebuffer, as the host made them:
  // the contract names no state of objects, so a plugin that changes them is
  // warned, not failed (see hostObjectChange).
  std::vector<hosting::HostStateItem> hostObjects;
  std::vector<hosting::StateValue> hostObjectsAsMade;
};

std::string glErrorText(GLenum error) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%04x", error);
  return text;
}

void clearGlErrors() {
  while (glGetError() != GL_NO_ERROR) {
  }
}

// Makes `call` from the state a host hands over (its output bound, the viewport
// set) and judges what the call left: empty when all is well.
template <typename Call>
std::string fromDefaultState(const Layer& layer, const std::string& what, Call call) {
  clearGlErrors();
  layer.output->bind();
  const hosting::GlStateSnapshot before = hosting::captureGlState(layer.watched);
  const hosting::ContextWatch context;
  const std::string refused = call();
  // Before anything reads GL state: after a switch that would read another context.
  const std::string contextChange = context.afterCall();
  const GLenum error = glGetError();
  const hosting::GlStateSnapshot after = hosting::captureGlState(layer.watched);
  if (!contextChange.empty()) return what + " " + contextChange;
  if (!refused.empty()) return refused;
  if (error != GL_NO_ERROR) return what + " raised GL error " + glErrorText(error);
  if (after != before) {
    // One line however many items: "name: before -> after; name: ...".
    std::string items = hosting::describeDifferences(before, after);
    if (!items.empty() && items.back() == '\n') items.pop_back();
    for (std::size_t end = items.find('\n'); end != std::string::npos; end = items.find('\n', end)) {
      items.replace(end, 1, "; ");
    }
    return what + " did not hand back the default GL state: " + items;
  }
  return {};
}

std::unique_ptr<Layer> makeLayer(const hosting::Host& host, const FrameCheckSize& size, std::uint32_t pictureOffset,
                                 std::string& problem) {
  auto layer = std::make_unique<Layer>();
  layer->pictureOffset = pictureOffset;
  layer->output = hosting::HostFramebuffer::create(size.width, size.height, problem);
  if (!layer->output) return nullptr;
  const std::uint32_t inputs = hosting::inputCountFor(host.metadata());
  for (std::uint32_t i = 0; i < inputs; ++i) {
    const hosting::Image picture = hostPicture(size.width, size.height, pictureOffset + i * kInputPictureStep);
    layer->inputs.push_back(hosting::InputTexture::create(picture, 0, 0, problem));
    if (!layer->inputs.back()) return nullptr;
  }
  hosting::HostStateObjects objects;
  objects.width = size.width;
  objects.height = size.height;
  objects.hostFramebuffer = layer->output->name();
  for (const auto& input : layer->inputs) objects.inputTextures.push_back(input->name());
  layer->watched = hosting::contextStateItems(objects);
  layer->hostObjects = hosting::hostObjectItems(objects);
  layer->hostObjectsAsMade = hosting::readHostState(layer->hostObjects);
  problem = fromDefaultState(*layer, "instantiation (code 18)", [&] {
    std::string error;
    layer->instance = host.instantiate(size.width, size.height, error);
    return error;
  });
  return problem.empty() ? std::move(layer) : nullptr;
}

// A second layer's settings: every parameter away from its default, so that
// state shared between instances shows.
void setOtherValues(const hosting::Host& host, const hosting::PluginInstance& instance) {
  const CrashStage stage("setting the second instance's parameters");
  for (const hosting::ParameterInfo& parameter : host.metadata().parameters) {
    if (hosting::isTextType(parameter.type) || parameter.type == ffgl::FF_TYPE_EVENT) continue;
    float value = parameter.min + 0.7f * (parameter.max - parameter.min);
    if (parameter.type == ffgl::FF_TYPE_OPTION && !parameter.elements.empty()) value = parameter.elements.back().value;
    if (parameter.type == ffgl::FF_TYPE_BOOLEAN) value = parameter.defaultValue > 0.5f ? 0.0f : 1.0f;
    instance.setFloat(parameter.index, value);
  }
}

// Draws the layer's frame and judges it as a host would see it afterwards; empty
// when all is well, else what went wrong.
std::string drawFrame(const hosting::Host& host, const Layer& layer, std::uint32_t frame) {
  const std::uint32_t width = layer.output->width(), height = layer.output->height();
  std::vector<ffgl::FFGLTextureStruct> textures;
  for (std::size_t i = 0; i < layer.inputs.size(); ++i) {
    const auto offset = static_cast<std::uint32_t>(frame + layer.pictureOffset + i * kInputPictureStep);
    if (!layer.inputs[i]->upload(hostPicture(width, height, offset))) return "cannot upload the input";
    textures.push_back(layer.inputs[i]->record());
  }
  const hosting::FrameRecord frameRecord(std::move(textures), layer.output->name());
  const ffgl::ProcessOpenGLStruct& record = frameRecord.record();

  layer.output->fill(kHostClearColour);
  const std::string what = "frame " + std::to_string(frame);
  // The time and the beat (codes 20 and 38) are part of the frame, as a host sends them.
  return fromDefaultState(layer, what, [&]() -> std::string {
    host.prepareFrame(*layer.instance, *layer.output,
                      hosting::transportAtFrame(frame, kFramesPerSecond, kBeatsPerMinute));
    if (layer.instance->processFrame(record) != ffgl::FF_SUCCESS) {
      return what + " answered FF_FAIL (" + std::to_string(record.numInputTextures) + " input" +
             (record.numInputTextures == 1 ? "" : "s") + " given)";
    }
    return {};
  });
}

// A run's pictures as the comparisons between runs need them: a hash of each
// frame, and the frames themselves while they fit in kKeptPictureBytes, so that
// the first pixel that differs can be shown where memory allows. At 64x36 every
// frame is kept; at 1920x1080 the first three, whatever --frames asks.
constexpr std::size_t kKeptPictureBytes = 32u << 20;

std::uint64_t pictureHash(const hosting::Image& picture) {
  std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
  for (const std::uint8_t byte : picture.pixels) hash = (hash ^ byte) * 1099511628211ull;
  return hash;
}

struct RunPictures {
  std::vector<std::uint64_t> hashes;
  std::vector<hosting::Image> kept;  // the first frames'
  std::size_t keptBytes = 0;

  std::size_t size() const { return hashes.size(); }
  void add(hosting::Image picture) {
    hashes.push_back(pictureHash(picture));
    if (keptBytes + picture.pixels.size() > kKeptPictureBytes || kept.size() + 1 < hashes.size()) return;
    keptBytes += picture.pixels.size();
    kept.push_back(std::move(picture));
  }
};

struct LayerRun {
  RunPictures pictures;
  std::string problem;
};

// Growth of the process's memory over a second run of frames, its instance made
// and deleted, beyond what the run's kept pictures hold, that counts as a leak: a
// plugin that keeps this much of every run runs a host out of memory within the
// hour. The first run has warmed the driver's caches, and a driver reuses most of
// what a deleted instance gave back: a plugin that frees what it allocates stays
// far below it (this one's grows by about 11 MB at 1920x1080 and 37 MB at
// 3840x2160, the size of a few frames the driver's heap keeps).
constexpr std::uint64_t kLeakBytes = 64ull << 20;
constexpr std::uint64_t kLeakFramesAllowed = 4;

// Empty, or the failure for memory a run kept after its instance was deleted.
std::string leakAfter(std::uint64_t before, const LayerRun& run, const FrameCheckSize& size) {
  const std::uint64_t after = ownResidentBytes();
  const std::uint64_t allowed = kLeakBytes + kLeakFramesAllowed * size.width * size.height * 4;
  if (before == 0 || after == 0 || after < before + run.pictures.keptBytes + allowed) return {};
  const std::uint64_t grown = after - before - run.pictures.keptBytes;
  const std::size_t frames = std::max<std::size_t>(run.pictures.size(), 1);
  return "the process kept " + std::to_string(grown >> 20) + " MB more after a second run of " +
         std::to_string(run.pictures.size()) + " frames from the default state, its instance deleted (about " +
         std::to_string((grown / frames) >> 20) + " MB a frame): a host running the plugin runs out of memory";
}

// Frames `from` to `to` - 1; `second`, when given, draws each of its frames right
// after the first layer's.
void runLayers(const hosting::Host& host, std::uint32_t from, std::uint32_t to, const Layer& first, const Layer* second,
               LayerRun& run) {
  for (std::uint32_t frame = from; frame < to && run.problem.empty(); ++frame) {
    for (const Layer* layer : {&first, second}) {
      if (!layer) continue;
      const CrashStage stage("drawing frame " + std::to_string(frame) +
                             (second ? (layer == second ? " of the second instance" : " of the first instance") : ""));
      run.problem = drawFrame(host, *layer, frame);
      if (!run.problem.empty()) break;
      if (layer == &first) run.pictures.add(layer->output->read());
    }
  }
}

// The first pixel where two runs differ (or the first frame, where its pictures
// were not kept), or empty when they agree.
std::string firstDifference(const RunPictures& a, const RunPictures& b) {
  for (std::size_t frame = 0; frame < a.size() && frame < b.size(); ++frame) {
    if (a.hashes[frame] == b.hashes[frame]) continue;
    if (frame >= a.kept.size() || frame >= b.kept.size()) return "frame " + std::to_string(frame) + " differs";
    const hosting::Image& x = a.kept[frame];
    const hosting::Image& y = b.kept[frame];
    for (std::uint32_t row = 0; row < x.height; ++row) {
      for (std::uint32_t column = 0; column < x.width; ++column) {
        const hosting::Rgba8 p = x.at(column, row), q = y.at(column, row);
        if (p == q) continue;
        char text[160];
        std::snprintf(text, sizeof text, "frame %zu, pixel (%u, %u): %u %u %u %u against %u %u %u %u", frame, column,
                      row, p[0], p[1], p[2], p[3], q[0], q[1], q[2], q[3]);
        return text;
      }
    }
  }
  return {};
}

// "input texture min filter: GL_LINEAR -> GL_NEAREST; ..." for what the layer's
// life changed in the host's own objects, or empty.
std::string hostObjectChange(const Layer& layer) {
  const std::vector<hosting::StateValue> now = hosting::readHostState(layer.hostObjects);
  std::string changes;
  for (std::size_t i = 0; i < now.size(); ++i) {
    if (now[i] == layer.hostObjectsAsMade[i]) continue;
    const hosting::HostStateItem& item = layer.hostObjects[i];
    changes += (changes.empty() ? "" : "; ") + item.name + ": " +
               hosting::formatGlValues(item.kind, layer.hostObjectsAsMade[i]) + " -> " +
               hosting::formatGlValues(item.kind, now[i]);
  }
  return changes;
}

// Deinstantiates the layer's instance from the default state. The first change
// to the host's own objects seen over the layer's life goes into `objectChange`.
void release(Layer& layer, CheckReport& report, std::string& objectChange) {
  const CrashStage stage("deinstantiating an instance");
  const std::string problem = fromDefaultState(layer, "deinstantiation (code 19)", [&]() -> std::string {
    if (layer.instance->deinstantiate() != ffgl::FF_SUCCESS)
      return "code 19 FF_DEINSTANTIATE_GL refused a live instance";
    return {};
  });
  if (!problem.empty()) report.add(Outcome::Failure, problem);
  if (objectChange.empty()) objectChange = hostObjectChange(layer);
}

std::string framesText(std::uint32_t frames, const FrameCheckSize& size, std::uint32_t inputs) {
  return std::to_string(frames) + " frame" + (frames == 1 ? "" : "s") + " at " + std::to_string(size.width) + "x" +
         std::to_string(size.height) + " with " + std::to_string(inputs) + " input" + (inputs == 1 ? "" : "s");
}

// One instance alone from the default state, drawing at most `frames` frames and
// stopping early once `budget` is spent (at least one frame); empty when it could
// not be made.
std::optional<LayerRun> runAlone(const hosting::Host& host, const FrameCheckSize& size, std::uint32_t frames,
                                 const TimeBudget* budget, CheckReport& report, std::string& objectChange) {
  std::string problem;
  std::unique_ptr<Layer> layer;
  {
    const CrashStage stage("instantiating (code 18)");
    layer = makeLayer(host, size, 0, problem);
  }
  if (!layer) {
    report.add(Outcome::Failure, problem);
    return std::nullopt;
  }
  LayerRun run;
  for (std::uint32_t frame = 0; frame < frames && run.problem.empty(); ++frame) {
    if (budget && frame > 0 && budget->spent()) break;
    runLayers(host, frame, frame + 1, *layer, nullptr, run);
  }
  release(*layer, report, objectChange);
  return run;
}

std::string listed(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
  return text;
}

// "std::chrono::steady_clock::now 7 times" for the clock reads since the last call.
std::string clockReads() {
  std::string reads;
  for (const auto& [function, count] : hosting::takeModuleClockReads()) {
    reads += (reads.empty() ? "" : ", ") + function + " " + std::to_string(count) + (count == 1 ? " time" : " times");
  }
  return reads;
}

// A run of repeatable frames whose module read a clock of its own (`reads`), drawn
// again with that clock running at another rate: when its pictures follow the
// clock, a plugin that takes the host's time (FF_CAP_SET_TIME) draws frames no
// host can reproduce, although these checks, driving the clock, compare them.
void judgeOwnClock(const hosting::Host& host, const FrameCheckSize& size, const RunPictures& reference,
                   const std::string& reads, CheckReport& report, std::string& objectChange) {
  // Irrational-ish, so that no fraction of a frame time comes out the same.
  constexpr double kOtherRate = 1.6180339887;
  hosting::setModuleClockRate(kOtherRate);
  const std::optional<LayerRun> other =
      runAlone(host, size, static_cast<std::uint32_t>(reference.size()), nullptr, report, objectChange);
  hosting::setModuleClockRate(1.0);
  if (!other || !other->problem.empty()) return;
  const std::string difference = firstDifference(reference, other->pictures);
  if (difference.empty()) return;
  const std::string what = "the plugin draws by a clock of its own (" + reads + " in a run; with that clock " +
                           "running at another rate, " + difference + ")";
  const std::string driven = ": these checks answered each read with the host's time of the frame, so that its "
                             "frames repeat";
  if (host.metadata().caps.setTime == ffgl::FF_TRUE) {
    report.add(Outcome::Warning, what + " although it takes the host's time (FF_CAP_SET_TIME), so a host cannot "
                                        "reproduce its frames" + driven);
  } else {
    report.add(Outcome::Information, what + driven);
  }
}

// checkFrames but for the host's own objects, whose first change goes into `objectChange`.
bool checkRuns(const hosting::Host& host, const FrameCheckSize& size, const hosting::DrivenClocks& clocks,
               const TimeBudget& budget, CheckReport& report, std::string& objectChange) {
  const std::uint32_t inputs = hosting::inputCountFor(host.metadata());
  hosting::takeModuleClockReads();
  // Three runs follow the first (its repeat and two instances interleaved), each
  // as long as it: the first gets a quarter of the time.
  const TimeBudget firstRunBudget = budget.share(0.25);
  const std::optional<LayerRun> reference = runAlone(host, size, size.frames, &firstRunBudget, report, objectChange);
  if (!reference) return false;
  const std::string reads = clockReads();
  if (!reference->problem.empty()) {
    report.add(Outcome::Failure, "from the default GL state: " + reference->problem);
    return false;
  }
  const auto frames = static_cast<std::uint32_t>(reference->pictures.size());
  if (frames < size.frames) {
    report.add(Outcome::Information,
               "cut short: " + std::to_string(frames) + " of " + std::to_string(size.frames) +
                   " frames per run, as the frames took " + secondsText(firstRunBudget.elapsed(), 1) + " s of their " +
                   secondsText(firstRunBudget.seconds(), 1) + " s (--seconds sets the whole budget)");
  }
  report.add(Outcome::Pass, framesText(frames, size, inputs) +
                                " from the default GL state, host framebuffer bound: instantiation, every frame and "
                                "deinstantiation succeeded, raised no GL error and handed the state back");
  // Only pictures that come back the same from the same host time can show what a
  // second instance changes: a plugin that reads a clock of its own gives others.
  const std::uint64_t memoryBeforeRepeat = ownResidentBytes();
  const GlObjectCounts objectsBeforeRepeat = countGlObjects();
  const std::optional<LayerRun> repeat = runAlone(host, size, frames, nullptr, report, objectChange);
  if (!repeat || !repeat->problem.empty()) {
    if (repeat) report.add(Outcome::Failure, "a second run from the default GL state: " + repeat->problem);
    return false;
  }
  if (const std::string leak = leakAfter(memoryBeforeRepeat, *repeat, size); !leak.empty()) {
    report.add(Outcome::Failure, leak);
  }
  // The first run has made whatever a module keeps for its whole life; what a
  // second one leaves behind, its instance deleted, it leaves at every instance or
  // every frame, and a host runs out of GPU memory.
  if (const std::string left = objectsLeftText(objectsBeforeRepeat, countGlObjects(), repeat->pictures.size());
      !left.empty()) {
    report.add(Outcome::Failure, "GL objects left behind by a second run of " +
                                     std::to_string(repeat->pictures.size()) +
                                     " frames from the default state, its instance deleted: " + left +
                                     ": a host running the plugin runs out of GPU memory");
  }
  const std::string unsteady = firstDifference(reference->pictures, repeat->pictures);
  if (!unsteady.empty()) {
    // Its clock functions read by name answered the host's time: what differs comes
    // from a clock read another way (a system call, the processor's counter) or
    // other state of its own.
    const std::string driven =
        clocks.functions.empty()
            ? std::string(" read some way other than a clock function it imports by name (those the checker answers "
                          "with the host's time)")
            : " read some way other than " + listed(clocks.functions) + " (whose reads answered the host's time)";
    report.add(Outcome::Warning,
               "two runs with the same pictures, parameters and host times differ (" + unsteady +
                   "): the plugin reads a clock or other state of its own" + driven +
                   ", so a host cannot reproduce its frames");
    report.add(Outcome::Information,
               "skipped: whether a second instance changes the first one's pictures, which needs repeatable frames");
    return false;
  }
  if (!reads.empty()) judgeOwnClock(host, size, reference->pictures, reads, report, objectChange);

  std::string problem;
  std::unique_ptr<Layer> first, second;
  {
    const CrashStage stage("instantiating two instances (code 18)");
    first = makeLayer(host, size, 0, problem);
    if (first) second = makeLayer(host, size, 7, problem);
  }
  if (!first || !second) {
    report.add(Outcome::Failure, "a second instance: " + problem);
    if (first) release(*first, report, objectChange);
    return true;
  }
  const std::string settingProblem =
      fromDefaultState(*second, "setting the second instance's parameters (code 8)", [&] {
        setOtherValues(host, *second->instance);
        return std::string();
      });
  if (!settingProblem.empty()) report.add(Outcome::Failure, settingProblem);
  LayerRun interleaved;
  runLayers(host, 0, frames, *first, second.get(), interleaved);
  if (!interleaved.problem.empty()) {
    report.add(Outcome::Failure, "two instances interleaved: " + interleaved.problem);
  } else if (const std::string difference = firstDifference(reference->pictures, interleaved.pictures);
             !difference.empty()) {
    report.add(
        Outcome::Failure,
        "a second instance drawn between the first one's frames changes the first one's pictures: " + difference);
  } else {
    report.add(Outcome::Pass, framesText(frames, size, inputs) +
                                  " of two instances interleaved, the second with other settings: the first one's "
                                  "pictures unchanged, the default state handed back");
  }
  release(*second, report, objectChange);
  release(*first, report, objectChange);
  return true;
}

}  // namespace

bool checkFrames(const hosting::Host& host, const FrameCheckSize& size, const hosting::DrivenClocks& clocks,
                 const TimeBudget& budget, CheckReport& report) {
  std::string objectChange;
  const bool repeatable = checkRuns(host, size, clocks, budget, report, objectChange);
  if (!objectChange.empty()) {
    // Hosts differ on whether these are the plugin's to change: a warning, as the
    // contract names the context's state only.
    report.add(Outcome::Warning, "the plugin changed objects its host owns and did not put them back (" +
                                     objectChange + "): a host that draws with them afterwards draws differently");
  }
  return repeatable;
}

}  // namespace ffgl_host
