/*
 * Decodes fuzz bytes into the values of host calls. Every decoder reads through byte(), which
 * gives 0 past the end, and most read a mode byte first. Low modes choose a small or special
 * value, and high modes read raw bits, so most byte values land on the cases a plugin is likely to
 * mishandle. viewport and pictureSide then cut their sides to largestSide_.
 */
#include "tests/fuzz/fuzz_input.h"

#include <algorithm>
#include <cfloat>
#include <cstring>
#include <limits>

namespace fuzz {

namespace {

// The bound for text() in its long mode, where u16() % 10001 gives 0..10000.
constexpr std::size_t kLongestText = 10000;

template <typename To, typename From>
To bitsAs(From bits) {
  // memcpy reinterprets the bits without breaking aliasing rules. Both uses pair types of equal
  // size, so value is filled completely.
  To value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// Indexed by mode % 16, so mode bytes 0..47 reach each entry three times.
const std::uint32_t kSpecialFloatBits[] = {
    0x7fc00000u,  // NaN
    0xffc00000u,  // negative NaN
    0x7f800001u,  // signalling NaN
    0x7f800000u,  // +infinity
    0xff800000u,  // -infinity
    0x00000000u,  // 0
    0x80000000u,  // -0
    0x00000001u,  // smallest denormal
    0x80000001u,  // negative smallest denormal
    0x007fffffu,  // largest denormal
    0x00800000u,  // FLT_MIN
    0x7f7fffffu,  // FLT_MAX
    0xff7fffffu,  // -FLT_MAX
    0x3f000000u,  // 0.5
    0x3f800000u,  // 1
    0xbf800000u,  // -1
};

// Twelve entries indexed by mode % 12 for mode bytes 0..63, so entries 0..3 come up six times and
// the rest five.
const double kSpecialDoubles[] = {
    std::numeric_limits<double>::quiet_NaN(),
    std::numeric_limits<double>::infinity(),
    -std::numeric_limits<double>::infinity(),
    0.0,
    -0.0,
    std::numeric_limits<double>::denorm_min(),
    DBL_MIN,
    DBL_MAX,
    -DBL_MAX,
    1e18,
    -1.0,
    1.0 / 60.0,
};

// One viewport corner: mode bytes below 224 give 0..15, and the rest read a full 32-bit value
// after the mode byte.
std::uint32_t corner(FuzzInput& input) {
  const std::uint8_t mode = input.byte();
  return mode < 224 ? mode % 16u : input.u32();
}

}  // namespace

// position_ never passes size_, so exhausted() becomes true once the data is used up and stays
// true.
std::uint8_t FuzzInput::byte() { return position_ < size_ ? data_[position_++] : 0; }

std::uint16_t FuzzInput::u16() {
  const std::uint8_t low = byte();
  // Little-endian: the first byte read is the low one. It is read in its own statement, so the
  // order is fixed.
  return static_cast<std::uint16_t>(low | (byte() << 8));
}

std::uint32_t FuzzInput::u32() {
  std::uint32_t value = 0;
  for (int i = 0; i < 4; ++i) value |= static_cast<std::uint32_t>(byte()) << (8 * i);
  return value;
}

std::uint64_t FuzzInput::u64() {
  const std::uint64_t low = u32();
  return low | (static_cast<std::uint64_t>(u32()) << 32);
}

std::uint32_t FuzzInput::index() {
  const std::uint8_t mode = byte();
  // Below 224, mode % 32 gives 0..31, each value seven times.
  return mode < 224 ? mode % 32u : u32();
}

float FuzzInput::floatValue() {
  const std::uint8_t mode = byte();
  if (mode < 48) return bitsAs<float>(kSpecialFloatBits[mode % std::size(kSpecialFloatBits)]);
  if (mode < 160) {
    // -32.768 .. 32.767 in steps of 0.001: every declared range and a margin around it.
    const auto thousandths = static_cast<std::int16_t>(u16());
    return static_cast<float>(thousandths) / 1000.0f;
  }
  // Modes 160..199 give a fraction from 0 to 1 in steps of 1/255. Modes 200..255 give any bit
  // pattern at all.
  if (mode < 200) return static_cast<float>(byte()) / 255.0f;
  return bitsAs<float>(u32());
}

double FuzzInput::doubleValue() {
  const std::uint8_t mode = byte();
  if (mode < 64) return kSpecialDoubles[mode % std::size(kSpecialDoubles)];
  // A signed 32-bit count of thousandths, so roughly plus or minus 2147483.648.
  if (mode < 192) return static_cast<double>(static_cast<std::int32_t>(u32())) / 1000.0;
  return bitsAs<double>(u64());
}

std::string FuzzInput::text() {
  const std::uint8_t mode = byte();
  // For example, mode 70 gives length 70 % 32 = 6. Modes 192 and up read a u16, so 65535 becomes
  // 65535 % 10001 = 5529.
  std::size_t length = mode < 192 ? mode % 32u : u16() % (kLongestText + 1);
  std::string result;
  result.reserve(length);
  while (length-- > 0) {
    const std::uint8_t c = byte();
    // Zero bytes become 'x', so the C length of the text equals length. This holds past the
    // input's end too, where every byte read is 0.
    result.push_back(static_cast<char>(c != 0 ? c : 'x'));
  }
  return result;
}

std::uint32_t FuzzInput::pictureSide() {
  const std::uint8_t mode = byte();
  // Below 240, mode % 65 gives 0..64, and the cut to largestSide_ applies to both branches.
  return std::min(mode < 240 ? mode % 65u : u32(), largestSide_);
}

ffgl::FFGLViewportStruct FuzzInput::viewport() {
  ffgl::FFGLViewportStruct viewport;
  viewport.x = corner(*this);
  viewport.y = corner(*this);
  const std::uint8_t shape = byte();
  // Shapes 0..191 give small sides. 192..239 give a long thin one, tall when the shape is odd.
  // 240..251 give both sides up to 16384, and 252..255 give raw 32-bit values.
  if (shape < 192) {
    viewport.width = byte() % 65u;
    viewport.height = byte() % 65u;
  } else if (shape < 240) {
    const std::uint32_t large = u16() % 16385u;
    const std::uint32_t small = byte() % 65u;
    viewport.width = (shape & 1) ? small : large;
    viewport.height = (shape & 1) ? large : small;
  } else if (shape < 252) {
    viewport.width = u16() % 16385u;
    viewport.height = u16() % 16385u;
  } else {
    viewport.width = u32();
    viewport.height = u32();
  }
  // Cutting last means even raw 32-bit sides stay within largestSide_.
  viewport.width = std::min(viewport.width, largestSide_);
  viewport.height = std::min(viewport.height, largestSide_);
  return viewport;
}

}  // namespace fuzz
