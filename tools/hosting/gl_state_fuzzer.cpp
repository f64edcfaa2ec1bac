/*
 * Draws a plugin's two twins side by side, one under a fuzzed host state and one under a clean
 * state, and judges every call by the state it leaves, the GL errors still pending and the pixels
 * it draws. create builds a scene, a state table and the extra input textures for each twin, then
 * restarts both instances under an empty state. checkSeed turns a seed into a state and parameter
 * writes and runs them on the current twins. On a failure it retries from fresh twins with trial
 * and shrinks the state with smallestFailingSubset, keeping to a single failure kind. frameCount_
 * is shared by all runs and picks both the picture and the time each plugin sees. Every finding
 * goes into one StateVerdict through fail.
 */
#include "tools/hosting/gl_state_fuzzer.h"

#include <cstdio>
#include <utility>

#include "tools/hosting/frame_record.h"
#include "tools/hosting/fuzz_picture.h"
#include "tools/hosting/plugin_metadata.h"
#include "tools/hosting/subset_reduction.h"

namespace hosting {

namespace {

// Both twins' outputs are cleared to this colour before every frame, so pixels a plugin leaves
// undrawn match on the two sides.
constexpr Rgba8 kOutputBefore = {13, 57, 99, 200};
// Time is frameCount_ divided by this: frame 45 is 1.5 seconds.
constexpr double kFramesPerSecond = 30.0;
// Parameter seeds are drawn apart from state seeds, so that the two do not move together.
constexpr std::uint64_t kParameterSeedSalt = 0x5DEECE66Dull;
// Each input of a mixer shows another moment of the picture sequence.
constexpr std::uint32_t kInputPictureStep = 3;

// Findings from the fuzzed twin read plainly; the suffix marks those from the clean twin.
const char* sideName(StateSide side) { return side == StateSide::Fuzzed ? "" : " (clean twin)"; }

// The verdict only accumulates: kinds are ORed together and texts are appended, each ending in a
// newline, so one verdict can carry several kinds of failure.
void fail(StateVerdict& verdict, FailureKind kind, const std::string& text) {
  verdict.passed = false;
  verdict.kinds |= kind;
  verdict.failure += text;
  if (text.empty() || text.back() != '\n') verdict.failure += "\n";
}

// glGetError reports and clears one flag per call. The loop stops after eight reads so it always
// ends, and what it reads is cleared for the next check.
std::string pendingErrors() {
  std::string text;
  for (int i = 0; i < 8; ++i) {
    const GLenum error = glGetError();
    if (error == GL_NO_ERROR) break;
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%04X", error);
    text += (text.empty() ? "" : ", ") + std::string(hex);
  }
  return text;
}

// Both images come from scenes of the same settings size. Every differing pixel is counted, and
// the first one in row order is quoted, as in "3 of 2304 pixels differ" for 64 by 36.
std::string pixelDifference(const Image& fuzzed, const Image& clean) {
  std::size_t differing = 0;
  std::string first;
  for (std::uint32_t y = 0; y < fuzzed.height; ++y) {
    for (std::uint32_t x = 0; x < fuzzed.width; ++x) {
      const Rgba8 a = fuzzed.at(x, y), b = clean.at(x, y);
      if (a == b) continue;
      if (differing++ == 0) {
        char text[128];
        std::snprintf(text, sizeof text, "first at (%u, %u): %u %u %u %u, clean %u %u %u %u", x, y, a[0], a[1], a[2],
                      a[3], b[0], b[1], b[2], b[3]);
        first = text;
      }
    }
  }
  if (differing == 0) return "";
  // Widening to size_t keeps the width times height product from wrapping in 32 bits.
  return std::to_string(differing) + " of " + std::to_string(std::size_t{fuzzed.width} * fuzzed.height) +
         " pixels differ from the clean twin's; " + first;
}

// The kind a reduction keeps to: differing pixels say most about what a host
// sees, a GL error or a failed call least.
FailureKind primaryKind(unsigned kinds) {
  // The list order is the order of precedence: bits for pixels and for an error give
  // kPixelsDiffer. No bits at all give kCallFailed.
  for (FailureKind kind : {kPixelsDiffer, kStateNotHandedBack, kGlErrorLeft, kCallFailed}) {
    if (kinds & kind) return kind;
  }
  return kCallFailed;
}

}  // namespace

// The switch matches a single bit only, so a combination of bits falls through to the default
// text.
std::string failureKindName(unsigned kind) {
  switch (kind) {
    case kPixelsDiffer: return "pixels that differ from the clean twin's";
    case kStateNotHandedBack: return "host state not handed back";
    case kGlErrorLeft: return "a GL error left pending";
    default: return "a call that failed";
  }
}

// inputs_ of 0 or 1 adds no extra textures; with 3, each twin gets two transparent ones. A failing
// step returns null and leaves the callee's reason in `error`. A failing first restart turns its
// failure text into that error.
std::unique_ptr<GlStateFuzzer> GlStateFuzzer::create(const Host& host, const FuzzSettings& settings,
                                                     std::string& error) {
  std::unique_ptr<GlStateFuzzer> fuzzer(new GlStateFuzzer(host, settings));
  fuzzer->inputs_ = inputCountFor(host.metadata());
  for (Twin* twin : {&fuzzer->fuzzed_, &fuzzer->clean_}) {
    twin->scene = HostStateScene::create(settings.width, settings.height, error);
    if (!twin->scene) return nullptr;
    twin->table = hostStateTable(*twin->scene);
    for (std::uint32_t i = 1; i < fuzzer->inputs_; ++i) {
      twin->moreInputs.push_back(
          InputTexture::create(Image::filled(settings.width, settings.height, {0, 0, 0, 0}), 0, 0, error));
      if (!twin->moreInputs.back()) return nullptr;
    }
  }
  const StateVerdict started = fuzzer->restart(HostState{});
  if (!started.passed) {
    error = started.failure;
    return nullptr;
  }
  return fuzzer;
}

// Both instances are dropped before either twin's scene. Implicit destruction would destroy clean_
// whole, scene included, before fuzzed_'s instance.
GlStateFuzzer::~GlStateFuzzer() {
  fuzzed_.instance.reset();
  clean_.instance.reset();
}

// Both twins' tables come from the same builder, so the fuzzed one serves for both.
HostState GlStateFuzzer::stateOf(std::uint64_t seed) const { return randomHostState(fuzzed_.table, seed); }

// XOR with the salt gives the parameter draw a seed different from the state draw's for the same
// `seed`.
std::vector<ParameterWrite> GlStateFuzzer::parametersOf(std::uint64_t seed) const {
  return randomParameterWrites(host_.metadata().parameters, seed ^ kParameterSeedSalt, settings_.parameterWrites);
}

// The state is set before creation and read back around it. Changed state and pending errors are
// recorded but still return true; false means only that creation failed.
bool GlStateFuzzer::makeInstance(Twin& twin, const HostState& state, StateSide side, StateVerdict& verdict) {
  applyHostState(twin.table, state, side);
  const std::vector<StateValue> before = readHostState(twin.table);
  std::string error;
  twin.instance = PluginInstance::create(host_.module(), {0, 0, settings_.width, settings_.height}, error);
  if (!twin.instance) {
    fail(verdict, kCallFailed, error + sideName(side));
    return false;
  }
  const std::string changed = stateDifferences(twin.table, before, readHostState(twin.table), false);
  if (!changed.empty()) {
    fail(verdict, kStateNotHandedBack,
         std::string("instantiation changed the host's state") + sideName(side) + ":\n" + changed);
  }
  const std::string errors = pendingErrors();
  if (!errors.empty()) fail(verdict, kGlErrorLeft, "GL error " + errors + " pending after instantiation" + sideName(side));
  return true;
}

// Without an instance nothing is checked. The instance is reset even when deinstantiate fails, so
// the next makeInstance starts fresh.
bool GlStateFuzzer::endInstance(Twin& twin, const HostState& state, StateSide side, StateVerdict& verdict) {
  if (!twin.instance) return true;
  applyHostState(twin.table, state, side);
  const std::vector<StateValue> before = readHostState(twin.table);
  const ffgl::FFResult result = twin.instance->deinstantiate();
  twin.instance.reset();
  if (result != ffgl::FF_SUCCESS) fail(verdict, kCallFailed, std::string("deinstantiation failed") + sideName(side));
  const std::string changed = stateDifferences(twin.table, before, readHostState(twin.table), false);
  if (!changed.empty()) {
    fail(verdict, kStateNotHandedBack,
         std::string("deinstantiation changed the host's state") + sideName(side) + ":\n" + changed);
  }
  const std::string errors = pendingErrors();
  if (!errors.empty()) {
    fail(verdict, kGlErrorLeft, "GL error " + errors + " pending after deinstantiation" + sideName(side));
  }
  return result == ffgl::FF_SUCCESS;
}

// Both twins are ended before either is made. The return values are ignored, because every finding
// is already in the verdict.
StateVerdict GlStateFuzzer::restart(const HostState& state) {
  StateVerdict verdict;
  endInstance(fuzzed_, state, StateSide::Fuzzed, verdict);
  endInstance(clean_, state, StateSide::Clean, verdict);
  makeInstance(fuzzed_, state, StateSide::Fuzzed, verdict);
  makeInstance(clean_, state, StateSide::Clean, verdict);
  return verdict;
}

// Uploading and clearing run under the empty state, so the host's own drawing is not bent by the
// fuzzed state. Extra input i shows picture frameCount_ + 3(i + 1): at frame 5, two extras show
// pictures 8 and 11.
Image GlStateFuzzer::frame(Twin& twin, const HostState& state, StateSide side, const Image& picture,
                           StateVerdict& verdict) {
  applyHostState(twin.table, HostState{}, side);
  twin.scene->uploadInput(picture);
  for (std::size_t i = 0; i < twin.moreInputs.size(); ++i) {
    twin.moreInputs[i]->upload(movingSubjectPicture(settings_.width, settings_.height,
                                                    frameCount_ + static_cast<std::uint32_t>(i + 1) * kInputPictureStep));
  }
  twin.scene->clearOutput(kOutputBefore);
  applyHostState(twin.table, state, side);
  // Errors here come before the plugin runs, so they are blamed on the fuzzer.
  const std::string hostErrors = pendingErrors();
  if (!hostErrors.empty()) {
    fail(verdict, kGlErrorLeft, "GL error " + hostErrors + " while the host state was set (a fuzzer fault)");
  }
  const std::vector<StateValue> before = readHostState(twin.table);

  PluginInstance& instance = *twin.instance;
  instance.setTime(frameCount_ / kFramesPerSecond);
  const double beats = frameCount_ / kFramesPerSecond * 2.0;
  // Two beats a second, at 120 BPM. At frame 45, 1.5 seconds gives 3 beats and a bar phase of
  // 0.75.
  instance.setBeatInfo(120.0f, static_cast<float>(beats / 4.0 - static_cast<double>(static_cast<long>(beats / 4.0))));
  std::vector<ffgl::FFGLTextureStruct> textures;
  // A plugin that takes no inputs gets no textures. Otherwise the scene's texture comes first,
  // followed by the extras.
  if (inputs_ > 0) {
    textures.push_back({settings_.width, settings_.height, settings_.width, settings_.height, twin.scene->inputTexture()});
  }
  for (const std::unique_ptr<InputTexture>& more : twin.moreInputs) textures.push_back(more->record());
  const FrameRecord frameRecord(std::move(textures), twin.scene->hostFramebuffer());
  const ffgl::FFResult result = instance.processFrame(frameRecord.record());
  if (result != ffgl::FF_SUCCESS) fail(verdict, kCallFailed, std::string("the frame failed") + sideName(side));

  const std::string changed = stateDifferences(twin.table, before, readHostState(twin.table), true);
  if (!changed.empty()) {
    fail(verdict, kStateNotHandedBack, std::string("the frame changed the host's state") + sideName(side) + ":\n" + changed);
  }
  const std::string errors = pendingErrors();
  if (!errors.empty()) fail(verdict, kGlErrorLeft, "GL error " + errors + " pending after the frame" + sideName(side));

  // The empty state is restored before readOutput, so reading back is not affected by the fuzzed
  // state.
  applyHostState(twin.table, HostState{}, side);
  return twin.scene->readOutput();
}

// The writes reach both twins, in order, before any frame. frameCount_ goes up once per pair of
// frames and carries over from earlier runs, because only trial resets it.
StateVerdict GlStateFuzzer::run(const HostState& state, const std::vector<ParameterWrite>& writes,
                                const OutOfTime& outOfTime) {
  StateVerdict verdict;
  for (const ParameterWrite& write : writes) {
    fuzzed_.instance->setFloat(write.index, write.value);
    clean_.instance->setFloat(write.index, write.value);
  }
  for (int i = 0; i < settings_.framesPerState; ++i) {
    // The time is checked before each frame, so a run can end with no frames drawn.
    if (outOfTime && outOfTime()) {
      verdict.cutShort = true;
      break;
    }
    const Image picture = movingSubjectPicture(settings_.width, settings_.height, frameCount_);
    const Image fuzzedOutput = frame(fuzzed_, state, StateSide::Fuzzed, picture, verdict);
    const Image cleanOutput = frame(clean_, state, StateSide::Clean, picture, verdict);
    ++frameCount_;
    const std::string difference = pixelDifference(fuzzedOutput, cleanOutput);
    // `i` counts frames within this run, not frameCount_.
    if (!difference.empty()) fail(verdict, kPixelsDiffer, "frame " + std::to_string(i) + ": " + difference);
    // A run stops after the first frame with any finding.
    if (!verdict.passed) break;
  }
  return verdict;
}

// A failed restart returns before any frame. Resetting frameCount_ starts pictures and time at
// frame 0, so the result does not depend on what ran before.
StateVerdict GlStateFuzzer::trial(const HostState& state, const std::vector<ParameterWrite>& writes,
                                  const OutOfTime& outOfTime) {
  StateVerdict verdict = restart(state);
  if (!verdict.passed) return verdict;
  frameCount_ = 0;
  return run(state, writes, outOfTime);
}

std::string GlStateFuzzer::checkSeed(std::uint64_t seed, const OutOfTime& outOfTime) {
  const HostState state = stateOf(seed);
  const std::vector<ParameterWrite> writes = parametersOf(seed);
  // This first run uses the current twins and a frameCount_ carried over from earlier seeds, which
  // is why a failure is tried again from fresh instances.
  const StateVerdict verdict = run(state, writes, outOfTime);
  if (verdict.passed) return "";

  std::string report = "seed " + std::to_string(seed) + " failed:\n" + verdict.failure;
  const StateVerdict fresh = trial(state, writes, outOfTime);
  const FailureKind kind = primaryKind(verdict.kinds);
  // Only the primary kind counts as reproduced; a fresh trial that fails in another way does not.
  if (!(fresh.kinds & kind)) {
    report += fresh.cutShort ? "not tried again from fresh instances: the time ran out; the state was:\n"
                             : "not reproduced from fresh instances; the state was:\n";
    report += describeHostState(table(), state);
  } else {
    // Every trial must fail the same way as the state it came from, so that the
    // items left explain that failure and not another one met on the way.
    bool cutShort = false;
    // Once the time runs out, every candidate is answered as not failing without a trial, and
    // cutShort records this for the report.
    const std::vector<std::size_t> kept = smallestFailingSubset(
        state.choices.size(), [&](const std::vector<std::size_t>& subset) {
          if (outOfTime && outOfTime()) {
            cutShort = true;
            return false;
          }
          return (trial(subsetOf(state, subset), writes, outOfTime).kinds & kind) != 0;
        });
    // An empty `kept` means the plugin fails even from the empty state.
    const HostState smallest = subsetOf(state, kept);
    report += "smallest failing set of host state items (from fresh instances):\n" +
              (kept.empty() ? std::string("(none: the plugin fails from a clean state)\n")
                            : describeHostState(table(), smallest));
    report += "each still fails with " + failureKindName(kind) + "\n";
    if (cutShort) report += "the search was cut short by the time budget: not every item left is needed\n";
    // This last trial runs without the time limit, so the failure it quotes is complete.
    report += trial(smallest, writes).failure;
  }
  // Fresh twins under the empty state for the next seed; this verdict is dropped.
  restart(HostState{});
  return report;
}

}  // namespace hosting
