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
  // Their draws alone, each timed as the effect's own draws are (waited for before
  // and after): what sets a replica against the effect's draws, with no set-up
  // between the draws on either side.
  TimingSummary captureReplicaDraws;
  TimingSummary trailReplicaDraws;
  TimingSummary finalReplicaDraws;
  // The same passes with their mode uniforms compiled in as constants.
  TimingSummary captureFolded;
  TimingSummary trailFolded;
  TimingSummary finalFolded;
  // The same effect linked into the bench and run beside the module: its whole frame
  // (waited for), each of its draws timed inside that frame (waited for before and
  // after), and their sum per frame.
  TimingSummary timedFrame;
  struct Draw {
    std::string label;
    TimingSummary time;
  };
  std::vector<Draw> draws;
  TimingSummary drawSum;

  // Medians of the timed draws whose label starts with `prefix`, added up.
  double drawMedians(const std::string& prefix) const;
  // What each replica stands for among the timed draws: the capture with its two
  // occupancy draws, the copy mask with the trail, and the final variant drawn.
  double timedCapture() const { return drawMedians("capture") + drawMedians("occupancy"); }
  double timedTrail() const { return drawMedians("copy mask") + drawMedians("trail"); }
  double timedFinal() const { return drawMedians("final ("); }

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
