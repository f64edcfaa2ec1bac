// What the framework hands an effect for one frame. Built on the stack, read-only.
#pragma once

#include <cstdint>

namespace fx {

struct FrameContext {
  std::uint32_t inputTexture = 0;
  float maxU = 1.0f;  // the part of the input texture that holds the picture
  float maxV = 1.0f;
  std::uint32_t inputWidth = 0;
  std::uint32_t inputHeight = 0;
  std::uint32_t outputWidth = 0;
  std::uint32_t outputHeight = 0;
  double time = 0.0;
  float deltaTime = 0.0f;
  float bpm = 120.0f;
  float barPhase = 0.0f;
  double beat = 0.0;
  bool beatEdge = false;
  bool barEdge = false;
  std::uint32_t frameIndex = 0;
};

struct EffectDescriptor {
  const char* name;
  const char* identifier;
  const char* version;
};

}  // namespace fx
