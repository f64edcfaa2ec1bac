// One plugMain call decoded from the fuzz input, with the memory its input points
// at. Every pointer handed over points at real memory of the right size, or is
// null. The memory goes with the HostCall, right after the call, so a plugin that
// keeps a host pointer beyond the call is caught by the address checker.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ffgl/ffgl_abi.h"
#include "tests/fuzz/fuzz_gl_host.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/fuzz/instance_book.h"

// The plugin's entry point, linked into the fuzzer.
extern "C" ffgl::FFMixed plugMain(ffgl::FFUInt32 functionCode, ffgl::FFMixed inputValue,
                                  ffgl::FFInstanceID instanceID);

namespace fuzz {

// All eight bytes zero. An FFMixed written as {} sets only its first member, the
// low four bytes, and leaves a pointer's high half undefined.
inline ffgl::FFMixed noInput() {
  ffgl::FFMixed value;
  value.PointerValue = nullptr;
  return value;
}

class HostCall {
 public:
  // Any code 0..60, a running host's usual calls, or any 32-bit code.
  static HostCall decode(FuzzInput& input, InstanceBook& book, const FuzzGlHost& gl);

  ffgl::FFUInt32 code = 0;
  ffgl::FFMixed input = noInput();
  ffgl::FFInstanceID instance = nullptr;

  // FF_PROCESS_OPENGL only.
  bool frameAcceptable = false;  // the record passes every check a frame makes
  bool hostFramebufferIsOurs = false;
  std::uint8_t dirtyState = 0;

 private:
  template <typename T>
  T* make(std::size_t count = 1);
  char* keep(std::string text);
  void decodeFrame(FuzzInput& in, const FuzzGlHost& gl);
  ffgl::FFGLTextureStruct* decodeTexture(FuzzInput& in, const FuzzGlHost& gl);

  std::vector<std::shared_ptr<void>> blocks_;
};

}  // namespace fuzz
