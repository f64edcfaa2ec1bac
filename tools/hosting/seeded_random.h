// A small random source that gives the same numbers from the same seed on every
// platform and standard library (splitmix64), so that a seed printed by a failing
// run reproduces it anywhere.
#pragma once

#include <cstdint>

namespace hosting {

class SeededRandom {
 public:
  explicit SeededRandom(std::uint64_t seed) : state_(seed) {}

  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }

  // 0 .. bound - 1; bound above 0.
  std::uint32_t below(std::uint32_t bound) { return static_cast<std::uint32_t>(next() % bound); }

  // 0 .. 1, both included, in steps of 1/1024.
  float unit() { return static_cast<float>(below(1025)) / 1024.0f; }

 private:
  std::uint64_t state_;
};

}  // namespace hosting
