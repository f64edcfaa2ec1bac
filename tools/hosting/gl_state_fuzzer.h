// The GL-state fuzzer: a module's instance drawn under a host state from the
// host-state table beside a twin instance drawn from a clean state, frame for
// frame with the same parameters, input and timing. A state passes when every
// frame's output is bit-identical to the twin's, every item reads back as the host
// set it (blending: off at FFGL's defaults), and no GL error is left pending.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tools/hosting/host_session.h"
#include "tools/hosting/host_state.h"
#include "tools/hosting/host_state_scene.h"
#include "tools/hosting/plugin_instance.h"
#include "tools/hosting/random_parameters.h"

namespace hosting {

struct FuzzSettings {
  std::uint32_t width = 64;
  std::uint32_t height = 36;
  int framesPerState = 3;
  int parameterWrites = 4;
};

struct StateVerdict {
  bool passed = true;
  std::string failure;  // what went wrong, one line per finding
};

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
  StateVerdict run(const HostState& state, const std::vector<ParameterWrite>& writes);
  // restart and run: a verdict that does not depend on earlier states.
  StateVerdict trial(const HostState& state, const std::vector<ParameterWrite>& writes);

  // The state and parameters of `seed`, on the current twins. On a failure the
  // twins are made again and the returned text gives the seed, the failure and
  // the smallest set of items that still fails from fresh twins; empty otherwise.
  std::string checkSeed(std::uint64_t seed);

  HostState stateOf(std::uint64_t seed) const;
  std::vector<ParameterWrite> parametersOf(std::uint64_t seed) const;

 private:
  GlStateFuzzer(const Host& host, const FuzzSettings& settings) : host_(host), settings_(settings) {}

  struct Twin {
    std::unique_ptr<HostStateScene> scene;
    std::vector<HostStateItem> table;
    std::unique_ptr<PluginInstance> instance;
  };

  bool makeInstance(Twin& twin, const HostState& state, StateSide side, StateVerdict& verdict);
  bool endInstance(Twin& twin, const HostState& state, StateSide side, StateVerdict& verdict);
  Image frame(Twin& twin, const HostState& state, StateSide side, const Image& picture, StateVerdict& verdict);

  const Host& host_;
  FuzzSettings settings_;
  Twin fuzzed_, clean_;
  std::uint32_t frameCount_ = 0;
};

}  // namespace hosting
