// plugMain's answers as the test plugins give them: all eight bytes of FFMixed
// set first, then the field, so that no stale upper half reaches the host.
#pragma once

#include <cstring>

#include "ffgl/ffgl_abi.h"

namespace check_plugins {

inline ffgl::FFMixed uintResult(ffgl::FFUInt32 value) {
  ffgl::FFMixed result;
  result.PointerValue = nullptr;
  result.UIntValue = value;
  return result;
}

inline ffgl::FFMixed pointerResult(const void* pointer) {
  ffgl::FFMixed result;
  result.PointerValue = const_cast<void*>(pointer);
  return result;
}

inline ffgl::FFMixed floatResult(float value) {
  ffgl::FFUInt32 bits;
  std::memcpy(&bits, &value, sizeof bits);
  return uintResult(bits);
}

}  // namespace check_plugins
