// The figures of one `ffgl-host bench` run, as a readable table or as JSON.
#pragma once

#include <string>
#include <vector>

#include "tools/ffgl-host/bench/cases.h"
#include "tools/ffgl-host/bench/cost_model.h"
#include "tools/ffgl-host/bench/stats.h"

namespace ffgl_host {

struct CaseResult {
  BenchCase benchCase;
  CostModel model;
  double coveredFraction = 0.0;  // of the history layer's texels, alpha above 0
  TimingSummary plugin;
  TimingSummary copy;
  TimingSummary captureFloor;
  TimingSummary trailFloor;
  TimingSummary finalFloor;
  TimingSummary floorSum;  // of the three floors timed in the same round
  // The effect's own pass shaders, drawn alone by the bench.
  TimingSummary capturePass;
  TimingSummary trailPass;
  TimingSummary trailFullRead;  // the trail program before it skipped empty source tiles
  TimingSummary finalPass;
  // The same passes with their mode uniforms compiled in as constants.
  TimingSummary captureFolded;
  TimingSummary trailFolded;
  TimingSummary finalFolded;

  double pluginToCopy() const { return copy.median > 0.0 ? plugin.median / copy.median : 0.0; }
  double pluginToFloor() const { return floorSum.median > 0.0 ? plugin.median / floorSum.median : 0.0; }
  static double ratio(const TimingSummary& pass, const TimingSummary& floor) {
    return floor.median > 0.0 ? pass.median / floor.median : 0.0;
  }
};

struct RunDescription {
  std::string renderer;  // GL_VERSION | GL_RENDERER
  int warmupFrames = 0;
  int frames = 0;
  float frameStep = 0.0f;
};

std::string formatBenchTable(const RunDescription& run, const std::vector<CaseResult>& results);
std::string formatBenchJson(const RunDescription& run, const std::vector<CaseResult>& results);

}  // namespace ffgl_host
