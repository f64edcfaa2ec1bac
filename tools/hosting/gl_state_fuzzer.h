// The GL-state fuzzer: a module's instance drawn under a host state from the
// host-state table beside a twin instance drawn from a clean state, frame for
// frame with the same parameters, inputs and timing. A state passes when every
// frame's output is bit-identical to the twin's, every item reads back as the host
// set it (blending may also come back at FFGL's defaults, off with ADD and
// ONE/ZERO, which the SDK documents as the state a plugin hands back), and no GL
// error is left pending.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tools/hosting/host_session.h"
#include "tools/hosting/host_state.h"
#include "tools/hosting/host_state_scene.h"
#include "tools/hosting/input_texture.h"
#include "tools/hosting/plugin_instance.h"
#include "tools/hosting/random_parameters.h"

namespace hosting {

struct FuzzSettings {
  std::uint32_t width = 64;
  std::uint32_t height = 36;
  int framesPerState = 3;
  int parameterWrites = 4;
};

// What kind of failure a state met, so that a search for the smallest failing
// state keeps to the kind it started from.
enum FailureKind : unsigned {
  kPixelsDiffer = 1u << 0,
  kStateNotHandedBack = 1u << 1,
  kGlErrorLeft = 1u << 2,
  kCallFailed = 1u << 3,
};

// "pixels that differ from the clean twin's", ...
std::string failureKindName(unsigned kind);

struct StateVerdict {
  bool passed = true;
  unsigned kinds = 0;   // FailureKind bits met
  bool cutShort = false;  // the time ran out before every frame was drawn
  std::string failure;  // what went wrong, one line per finding
};

// Asked between frames and between trials: true once the caller's time is up.
using OutOfTime = std::function<bool()>;

class GlStateFuzzer {
 public:
  // Needs the host's context current, and the plugin's frame step fixed
  // (ORVAN_FIXED_DT for this family) when its pixels depend on time.
  static std::unique_ptr<GlStateFuzzer> create(const Host& host, const FuzzSettings& settings, std::string& error);

  ~GlStateFuzzer();

  const std::vector<HostStateItem>& table() const { return fuzzed_.table; }

  // The instances' whole lives under the state: both twins made again, the fuzzed
  // one instantiated and later deinstantiated with the state set.
  StateVerdict restart(const HostState& state);
  // One state on the current twins: the parameter writes, then the frames.
  StateVerdict run(const HostState& state, const std::vector<ParameterWrite>& writes, const OutOfTime& outOfTime = {});
  // restart and run: a verdict that does not depend on earlier states.
  StateVerdict trial(const HostState& state, const std::vector<ParameterWrite>& writes,
                     const OutOfTime& outOfTime = {});

  // The state and parameters of `seed`, on the current twins. On a failure the
  // twins are made again and the returned text gives the seed, the failure and
  // the smallest set of items that still fails the same way from fresh twins;
  // empty otherwise. `outOfTime` cuts the frames and the search short, and the
  // text then says so.
  std::string checkSeed(std::uint64_t seed, const OutOfTime& outOfTime = {});

  HostState stateOf(std::uint64_t seed) const;
  std::vector<ParameterWrite> parametersOf(std::uint64_t seed) const;

 private:
  GlStateFuzzer(const Host& host, const FuzzSettings& settings) : host_(host), settings_(settings) {}

  struct Twin {
    std::unique_ptr<HostStateScene> scene;
    std::vector<HostStateItem> table;
    std::unique_ptr<PluginInstance> instance;
    // A mixer's inputs after the first, which the scene's own input texture is.
    std::vector<std::unique_ptr<InputTexture>> moreInputs;
  };

  bool makeInstance(Twin& twin, const HostState& state, StateSide side, StateVerdict& verdict);
  bool endInstance(Twin& twin, const HostState& state, StateSide side, StateVerdict& verdict);
  Image frame(Twin& twin, const HostState& state, StateSide side, const Image& picture, StateVerdict& verdict);

  const Host& host_;
  FuzzSettings settings_;
  std::uint32_t inputs_ = 1;  // as the plugin's type and capabilities ask
  Twin fuzzed_, clean_;
  std::uint32_t frameCount_ = 0;
};

}  // namespace hosting
