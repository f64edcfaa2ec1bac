#pragma once

#include <array>
#include <cstdint>

#include "effects/cloneweave/ring_index.h"

namespace cloneweave {

constexpr int kMaxCopyEntries = 32;

// Entry k describes copy j = k + 1, the j-th newest delayed copy behind the live picture.
// Entries from copyCount - 1 on stay zero; the arrays go to the trail shader whole.
struct CopyTable {
  std::array<float, kMaxCopyEntries> layer{}, alpha{}, scale{}, rotation{};
  std::array<float, 2 * kMaxCopyEntries> offset{};  // (x, y) pairs: x in output widths, y in output heights
  // (cos, sin) of -rotation per copy, so that the trail shader turns copies without
  // trigonometry per fragment.
  std::array<float, 2 * kMaxCopyEntries> inverseTurn{};
};

enum Direction : int {
  kRight = 0,
  kLeft = 1,
  kUp = 2,
  kDown = 3,
  kDiagonal = 4,
  kDepth = 5,
  kFan = 6,
  kWave = 7,
  kCircle = 8,
  kBothSides = 9,
};

constexpr int kDreamSmearLook = 9;

// Raw parameter values as the registry holds them, and the frame's sizes and time.
struct FrameValueInputs {
  float direction = 0.0f;
  float spacing = 0.06f;
  float fade = 0.08f;
  float floatAmount = 0.0f;
  float look = 0.0f;
  std::array<float, 3> tint{1.0f, 0.35f, 0.75f};
  float blurOlder = 0.0f;
  float order = 0.0f;
  std::uint32_t outputWidth = 0;
  std::uint32_t outputHeight = 0;
  int historyWidth = 16;
  int historyHeight = 16;
  float time = 0.0f;  // effect time with this frame's step already added
};

struct FrameValues {
  float aspect = 1.0f;
  int direction = kRight;
  float spacing = 0.0f;
  float fadeBase = 1.0f;
  float floatAmount = 0.0f;
  float time = 0.0f;
  int look = 0;
  std::array<float, 3> tint{};
  std::array<float, 2> pivot{0.5f, 0.5f};
  float blur = 0.0f;
  float glow = 0.0f;
  int order = 0;
  std::array<float, 2> texel{};
};

FrameValues computeFrameValues(const FrameValueInputs& in);

struct CopyInputs {
  int copyCount = 2;   // live front copy included
  int copyStride = 1;  // captures between neighbouring copies
  float scaleStep = 0.0f;
  RingPosition ring;
  int layers = 0;
};

// Runs every frame: fills a value on the stack, allocates nothing.
CopyTable computeCopyTable(const FrameValues& frame, const CopyInputs& in);

// Copies the trail pass draws: none until the ring holds a frame older than the live one.
int drawnCopyCount(int copyCount, int heldFrames);

}  // namespace cloneweave
