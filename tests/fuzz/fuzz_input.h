// A fuzz input read front to back as the values of host calls. Past its end every
// read gives zero bytes, so any byte string decodes to a whole call sequence; the
// value decoders favour the values a plugin gets wrong (NaN, infinities, denormals,
// indices just past the table, empty and huge sizes).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "ffgl/ffgl_abi.h"

namespace fuzz {

class FuzzInput {
 public:
  // Viewport sides above largestSide are cut to it.
  FuzzInput(const std::uint8_t* data, std::size_t size, std::uint32_t largestSide)
      : data_(data), size_(size), largestSide_(largestSide) {}

  bool exhausted() const { return position_ >= size_; }

  std::uint8_t byte();
  std::uint16_t u16();
  std::uint32_t u32();
  std::uint64_t u64();

  // A parameter, element or input index: mostly 0..31 (the table and just past it),
  // sometimes any 32-bit value.
  std::uint32_t index();
  float floatValue();
  double doubleValue();
  // A C text of 0 to 10,000 bytes.
  std::string text();
  // A small output most of the time; a long thin one (one side up to 16384) often;
  // both sides up to 16384, or any 32-bit values, rarely. The plugin's history grows
  // with both sides, and on a software GL a frame on a 1280 x 1280 history takes
  // seconds.
  ffgl::FFGLViewportStruct viewport();
  // A side of an input texture record: 0..64, or rarely any 32-bit value. A plugin
  // sizes its output by the input when the viewport is empty, so this is cut too.
  std::uint32_t pictureSide();

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::uint32_t largestSide_;
  std::size_t position_ = 0;
};

}  // namespace fuzz
