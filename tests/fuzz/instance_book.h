// The identifiers a fuzz input hands to plugMain: the live instances (at most
// kMaxLive), recently deinstantiated ones, made-up values and null.
#pragma once

#include <cstddef>
#include <vector>

#include "ffgl/ffgl_abi.h"
#include "tests/fuzz/fuzz_input.h"

namespace fuzz {

class InstanceBook {
 public:
  static constexpr std::size_t kMaxLive = 4;

  bool full() const { return live_.size() >= kMaxLive; }
  bool isLive(ffgl::FFInstanceID id) const;
  const std::vector<ffgl::FFInstanceID>& live() const { return live_; }

  // Mostly a live instance; otherwise null, a stale one, a made-up value, or the
  // address of memory that is not an instance.
  ffgl::FFInstanceID pick(FuzzInput& input);

  void added(ffgl::FFInstanceID id);
  // The identifier goes to the stale list, where later picks can hand it back.
  void removed(ffgl::FFInstanceID id);

 private:
  std::vector<ffgl::FFInstanceID> live_;
  std::vector<ffgl::FFInstanceID> stale_;
  unsigned char notAnInstance_[64] = {};
};

}  // namespace fuzz
