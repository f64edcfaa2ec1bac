// The modes a case's frames are drawn in, and the programs the effect draws them
// with, so that the bench's replicas build and draw the same ones.
#pragma once

#include "tools/ffgl-host/bench/cost_model.h"

namespace ffgl_host {

// The mode uniforms of a case, valued as the effect sends them, and the effect's
// trail and final programs for the case's frames.
struct PassModes {
  int matte = 0;
  int background = 0;
  int front = 0;
  int look = 0;
  int order = 0;
  int trailProgram = 0;
  int finalProgram = 0;
};

PassModes passModes(const EffectSettings& settings, const FrameLayout& layout);

}  // namespace ffgl_host
