// Packing host values into FFMixed and reading plugMain's answers back, the way a
// 2.x host does: all eight bytes zeroed first, floats as 32-bit bit patterns, and a
// failure recognised by the low 32 bits alone, because a plugin writes only those.
#pragma once

#include <cstdint>
#include <cstring>

#include "ffgl/ffgl_abi.h"

namespace hosting {

inline ffgl::FFMixed mixedUInt(ffgl::FFUInt32 value) {
  ffgl::FFMixed mixed;
  mixed.PointerValue = nullptr;
  mixed.UIntValue = value;
  return mixed;
}

inline ffgl::FFMixed mixedPointer(const void* pointer) {
  ffgl::FFMixed mixed;
  mixed.PointerValue = const_cast<void*>(pointer);
  return mixed;
}

inline ffgl::FFUInt32 floatBits(float value) {
  ffgl::FFUInt32 bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

inline float floatFromBits(ffgl::FFUInt32 bits) {
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

inline ffgl::FFMixed mixedFloat(float value) { return mixedUInt(floatBits(value)); }

inline bool isFail(ffgl::FFMixed result) { return result.UIntValue == ffgl::FF_FAIL; }

// Pointer answers fail either way: null from some calls, 0xFFFFFFFF from others.
inline bool isNullOrFail(ffgl::FFMixed result) {
  return result.PointerValue == nullptr || isFail(result);
}

inline const char* textOf(ffgl::FFMixed result) {
  return isNullOrFail(result) ? nullptr : static_cast<const char*>(result.PointerValue);
}

}  // namespace hosting
