/*
 * Turns the registry's raw values into the numbers the trail draws with. computeFrameValues rounds
 * the options and derives aspect, fade base, pivot, blur and glow. computeCopyTable then takes
 * each delayed copy j from 1 to copyCount - 1, reading its ring layer by age, fading it by a power
 * of the fade base, and placing, scaling and turning it by direction. drawnCopyCount says how many
 * of those entries are drawn.
 */
#include "effects/cloneweave/copy_layout.h"

#include <algorithm>
#include <cmath>

#include "effects/cloneweave/portable_trig.h"

namespace cloneweave {

namespace {

// Floor on a copy's scale, so no copy shrinks to nothing or flips.
constexpr float kMinScale = 0.05f;

// Rounds a non-negative stored option to its nearest index.
int optionIndex(float value) { return static_cast<int>(value + 0.5f); }

struct Placement {
  float x;
  float y;
  float rotation;
  float scale;
};

// Alternates sides: j = 1, 2, 3, 4 -> +1, -1, +2, -2.
float alternatingStep(int j) {
  const float h = static_cast<float>((j + 1) / 2);
  return (j % 2 == 1) ? h : -h;
}

Placement placeCopy(const FrameValues& f, float scaleStep, int copyCount, int j) {
  const float jf = static_cast<float>(j);
  const float S = f.spacing;
  const float along = jf * S;
  // The default is "Right": copy j sits j * Spacing output widths along x, with scale 1 +
  // scaleStep * j. For example, scaleStep -0.08 at j = 12 gives 0.04, raised to the 0.05 floor
  // below.
  Placement p{along, 0.0f, 0.0f, 1.0f + scaleStep * jf};

  switch (f.direction) {
    case kRight:
      break;
    case kLeft:
      p.x = -along;
      break;
    case kUp:
      p.x = 0.0f;
      // y is in output heights, so multiplying by aspect makes a vertical step cover as many
      // pixels as a horizontal one.
      p.y = along * f.aspect;
      break;
    case kDown:
      p.x = 0.0f;
      p.y = -along * f.aspect;
      break;
    case kDiagonal:
      p.x = along * 0.8f;
      p.y = along * f.aspect * 0.5f;
      break;
    case kDepth: {
      // More spacing shrinks faster. With S = 0.06 the base is 0.906, and j = 2 gives d ≈ 0.821:
      // scale 0.821, lifted by about 0.054 heights.
      const float base = 0.93f - 0.4f * S;
      const float d = static_cast<float>(std::pow(static_cast<double>(base), j));
      p.x = 0.0f;
      p.y = (1.0f - d) * 0.3f;
      p.scale = d;
      break;
    }
    case kFan:
      p.x = 0.0f;
      // Copies turn alternately left and right. With S = 0.06, j = 3 turns by 2 * 0.06 * 1.4 =
      // 0.168.
      p.rotation = alternatingStep(j) * S * 1.4f;
      break;
    case kWave:
      // The phase runs with j and time, so the wave travels along the copies.
      p.y = portableSin(0.7f * jf - 3.0f * f.time) * S * f.aspect * 0.6f;
      break;
    case kCircle: {
      // The ring touches the live picture at a = 0 and turns slowly with time.
      const float a = 6.2831855f * jf / static_cast<float>(copyCount) + 0.4f * f.time;
      const float c = portableCos(a);
      p.x = portableSin(a) * S * 2.5f;
      p.y = (c - 1.0f) * S * 1.2f * f.aspect;
      // The scale falls from 1 where c = 1 to 0.75 where c = -1.
      p.scale = 1.0f - (1.0f - c) * 0.25f * 0.5f;
      break;
    }
    default:  // "Both Sides", also for indices outside the list
      p.x = alternatingStep(j) * S;
      break;
  }

  if (f.floatAmount > 0.0f) {
    // A bob with time plus a steady rise of 0.01 * floatAmount per step of j.
    p.y += portableSin(1.3f * f.time + 0.9f * jf) * f.floatAmount * 0.025f * f.aspect + 0.01f * f.floatAmount * jf;
  }
  // Written so that a NaN scale also lands on the floor.
  p.scale = p.scale > kMinScale ? p.scale : kMinScale;
  return p;
}

}  // namespace

FrameValues computeFrameValues(const FrameValueInputs& in) {
  FrameValues f;
  const float w = static_cast<float>(in.outputWidth);
  const float h = static_cast<float>(in.outputHeight);
  // A height of 1 or less uses the width alone, so a zero height never divides.
  f.aspect = h > 1.0f ? w / h : w;
  f.direction = optionIndex(in.direction);
  f.spacing = in.spacing;
  // Fade 0.08 gives a base of 0.928; Fade 1 gives 0.1.
  f.fadeBase = 1.0f - 0.9f * in.fade;
  f.floatAmount = in.floatAmount;
  f.time = in.time;
  f.look = optionIndex(in.look);
  f.tint = in.tint;
  if (f.direction == kFan) {
    f.pivot = {0.5f, 0.0f};  // the fan turns about the bottom centre
  } else if (f.direction == kDepth) {
    f.pivot = {0.5f, 0.8f};  // copies recede towards a point high in the picture
  } else {
    f.pivot = {0.5f, 0.5f};
  }
  const bool dreamSmear = f.look == kDreamSmearLook;
  // Dream Smear blurs older copies at least half-way and adds glow.
  f.blur = dreamSmear ? (in.blurOlder > 0.5f ? in.blurOlder : 0.5f) : in.blurOlder;
  f.glow = dreamSmear ? 0.5f : 0.0f;
  f.order = optionIndex(in.order);
  f.texel = {1.0f / static_cast<float>(in.historyWidth), 1.0f / static_cast<float>(in.historyHeight)};
  return f;
}

CopyTable computeCopyTable(const FrameValues& frame, const CopyInputs& in) {
  CopyTable table;
  // No more than kMaxCopyEntries. Entry k holds copy j = k + 1, so copyCount 12 fills entries 0 to
  // 10.
  const int copies = std::min(in.copyCount, kMaxCopyEntries);
  for (int j = 1; j < copies; ++j) {
    const int k = j - 1;
    // Copy j is j * copyStride captures old: with stride 2, copy 3 reads the frame 6 captures
    // back.
    table.layer[k] = static_cast<float>(layerForAge(in.ring, in.layers, j * in.copyStride));
    // Fade base 0.928 gives copy 2 an alpha of 0.928^2 ≈ 0.861.
    table.alpha[k] = static_cast<float>(std::pow(static_cast<double>(frame.fadeBase), j));
    const Placement p = placeCopy(frame, in.scaleStep, in.copyCount, j);
    table.offset[2 * k] = p.x;
    table.offset[2 * k + 1] = p.y;
    table.scale[k] = p.scale;
    table.rotation[k] = p.rotation;
    // Only "Fan" turns its copies; the others skip the trigonometry (cos 0 = 1, sin -0 = -0).
    const bool turned = p.rotation != 0.0f;
    table.inverseTurn[2 * k] = turned ? portableCos(-p.rotation) : 1.0f;
    table.inverseTurn[2 * k + 1] = turned ? portableSin(-p.rotation) : -p.rotation;
  }
  return table;
}

// A ring of 0 or 1 frames holds nothing older than the live picture.
int drawnCopyCount(int copyCount, int heldFrames) { return heldFrames <= 1 ? 0 : copyCount - 1; }

}  // namespace cloneweave
