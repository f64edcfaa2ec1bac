/*
 * Formats a run's case results two ways. formatBenchTable writes fixed-width text sections: whole
 * frame, per pass, the plugin's own draws, replicas, trail culling, folded modes, cost model and
 * memory. formatBenchJson writes the same figures as one nested, key-ordered JSON object per case.
 * Both use TimingSummary medians and percentiles, and their ratios give 0 when the denominator is
 * not positive. CaseResult::drawMedians sums timed draws by label prefix so the replicas can be
 * set against the plugin's own draws.
 */
#include "tools/ffgl-host/bench/report.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <nlohmann/json.hpp>

namespace ffgl_host {

namespace {

// Keys in the order written, so the JSON reads like the table.
using Json = nlohmann::ordered_json;

// The format attribute lets GCC and Clang check each call's arguments against its printf format
// string.
void appendf(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Formats into a 512-byte buffer and appends it. vsnprintf truncates longer output instead of
// overflowing, so one call appends at most 511 characters.
void appendf(std::string& out, const char* format, ...) {
  char buffer[512];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(buffer, sizeof buffer, format, arguments);
  va_end(arguments);
  out += buffer;
}

std::string timing(const TimingSummary& t) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.2f [%.2f-%.2f]", t.median, t.p10, t.p90);
  return buffer;
}

// Bytes to MiB: 3 * 1048576 bytes gives 3.0.
double mebibytes(std::uint64_t bytes) { return static_cast<double>(bytes) / (1024.0 * 1024.0); }

// Figures to four decimals, as in the table: more would only be noise.
double rounded(double value) { return std::round(value * 1e4) / 1e4; }

// Each timing becomes an object of its three figures, each rounded to four decimals.
Json jsonTiming(const TimingSummary& t) {
  return {{"median", rounded(t.median)}, {"p10", rounded(t.p10)}, {"p90", rounded(t.p90)}};
}

// Fragments per frame are rounded to a whole number. The per-output-pixel figures come from the
// cost model's own methods.
Json jsonPass(const CostModel& m, const PassCost& pass) {
  return {{"fragmentsPerFrame", std::round(pass.fragments)},
          {"fragmentsPerOutputPixel", rounded(m.fragmentsPerOutputPixel(pass))},
          {"readsPerFragment", rounded(pass.readsPerFragment)},
          {"readsPerOutputPixel", rounded(m.readsPerOutputPixel(pass))}};
}

Json jsonRatios(double capture, double trail, double final) {
  return {{"capture", rounded(capture)}, {"trail", rounded(trail)}, {"final", rounded(final)}};
}

// Gives 0 when `whole` is zero or negative, so a missing timing shows as 0 rather than infinity or
// NaN.
double ratioOf(double part, double whole) { return whole > 0.0 ? part / whole : 0.0; }

}  // namespace

// Adds the medians of every draw whose label begins with `prefix`. A label shorter than the prefix
// compares whole and does not match, so "final (" matches "final (x)" but not "final".
double CaseResult::drawMedians(const std::string& prefix) const {
  double sum = 0.0;
  for (const Draw& draw : draws) {
    if (draw.label.compare(0, prefix.size(), prefix) == 0) sum += draw.time.median;
  }
  return sum;
}

// Writes the sections in a fixed order, each as header text followed by one row per result in the
// order given. Each header uses the same column widths as its rows, so the columns line up.
std::string formatBenchTable(const RunDescription& run, const std::vector<CaseResult>& results) {
  std::string out;
  appendf(out, "GL %s\n", run.renderer.c_str());
  appendf(out,
          "%d timed frames after %d warm-up frames per case; frame step %.4g s; every draw waited for (glFinish)\n",
          run.frames, run.warmupFrames, run.frameStep);
  appendf(out, "times: ms, median [p10-p90], all of a case timed round by round in the same run\n\n");
  appendf(out,
          "whole frame: the plugin through FF_PROCESS_OPENGL, a plain copy of the input, and the sum of the\n"
          "fetch floors of the passes it draws (capture + trail + final; no trail where the live picture\n"
          "hides all of it)\n");
  // "x copy" and "x floor" are the plugin median over the copy median and over the floor-sum
  // median, each 0 when that median is 0.
  appendf(out, "%-22s %-24s %-22s %-22s %7s %7s\n", "case", "plugin", "copy", "floor sum", "x copy", "x floor");
  for (const CaseResult& r : results) {
    appendf(out, "%-22s %-24s %-22s %-22s %7.2f %7.2f\n", r.benchCase.label.c_str(), timing(r.plugin).c_str(),
            timing(r.copy).c_str(), timing(r.floorSum).c_str(), r.pluginToCopy(), r.pluginToFloor());
  }

  appendf(out, "\nper pass: the effect's own shader drawn alone by the bench / the fetch floor of that pass\n");
  appendf(out, "%-22s %-22s %-22s %6s %-22s %-22s %6s %-22s %-22s %6s\n", "case", "capture", "floor", "x", "trail",
          "floor", "x", "final", "floor", "x");
  for (const CaseResult& r : results) {
    appendf(out, "%-22s %-22s %-22s %6.2f %-22s %-22s %6.2f %-22s %-22s %6.2f\n", r.benchCase.label.c_str(),
            timing(r.capturePass).c_str(), timing(r.captureFloor).c_str(),
            CaseResult::ratio(r.capturePass, r.captureFloor), timing(r.trailPass).c_str(), timing(r.trailFloor).c_str(),
            CaseResult::ratio(r.trailPass, r.trailFloor), timing(r.finalPass).c_str(), timing(r.finalFloor).c_str(),
            CaseResult::ratio(r.finalPass, r.finalFloor));
  }
  appendf(out,
          "\nthe plugin's own draws: the effect linked into the bench and run beside the module on the same\n"
          "input, each draw timed inside its frame, waited for before and after (glFinish); frame: that\n"
          "instance's whole frame; sum: of its timed draws per frame\n");
  // Each draw's share is its median over the median of the per-frame draw sum. The shares need not
  // add to exactly 100 %, because a median of sums is not the sum of medians.
  for (const CaseResult& r : results) {
    appendf(out, "%s: module frame %s, linked frame %s, sum of draws %s\n", r.benchCase.label.c_str(),
            timing(r.plugin).c_str(), timing(r.timedFrame).c_str(), timing(r.drawSum).c_str());
    for (const CaseResult::Draw& draw : r.draws) {
      appendf(out, "  %-24s %-24s %5.1f %%\n", draw.label.c_str(), timing(draw.time).c_str(),
              100.0 * ratioOf(draw.time.median, r.drawSum.median));
    }
  }
  appendf(out,
          "\nreplicas against the timed draws (medians): the draws of the bench's capture pass (with the\n"
          "occupancy draws), trail pass (with the copy mask) and final pass / the same draws timed inside\n"
          "the plugin's frame, both timed draw by draw\n");
  appendf(out, "%-32s %9s %9s %6s %9s %9s %6s %9s %9s %6s\n", "case", "capture", "timed", "x", "trail", "timed", "x",
          "final", "timed", "x");
  // The "timed" column sums the medians of the draws a replica stands for, e.g. the capture and
  // occupancy medians. Each "x" is the replica median over that sum.
  for (const CaseResult& r : results) {
    appendf(out, "%-32s %9.2f %9.2f %6.2f %9.2f %9.2f %6.2f %9.2f %9.2f %6.2f\n", r.benchCase.label.c_str(),
            r.captureReplicaDraws.median, r.timedCapture(), ratioOf(r.captureReplicaDraws.median, r.timedCapture()),
            r.trailReplicaDraws.median, r.timedTrail(), ratioOf(r.trailReplicaDraws.median, r.timedTrail()),
            r.finalReplicaDraws.median, r.timedFinal(), ratioOf(r.finalReplicaDraws.median, r.timedFinal()));
  }
  appendf(out,
          "\ntrail culling: the trail pass, and the trail program before it skipped copies whose source\n"
          "tile is empty (full read), over the scene's history; covered: the layer's texels with alpha\n"
          "above 0; model: trail reads per fragment, full read and culled (the copy mask's read included)\n");
  appendf(out, "%-30s %7s %-22s %-22s %12s %-22s %8s %11s %11s\n", "case", "covered", "trail", "full read",
          "x full read", "full-read floor", "x floor", "full r/f", "culled r/f");
  // "x full read" sets the culling trail pass against the full-read program. The last two columns
  // are the model's reads per fragment without culling and with it.
  for (const CaseResult& r : results) {
    appendf(out, "%-30s %7.3f %-22s %-22s %12.2f %-22s %8.2f %11.2f %11.2f\n", r.benchCase.label.c_str(),
            r.coveredFraction, timing(r.trailPass).c_str(), timing(r.trailFullRead).c_str(),
            CaseResult::ratio(r.trailPass, r.trailFullRead), timing(r.trailFloor).c_str(),
            CaseResult::ratio(r.trailPass, r.trailFloor), r.model.trail.readsPerFragment,
            r.model.trailCulled.readsPerFragment);
  }
  appendf(out,
          "\nmodes folded: each pass with \"Look\", \"Order\", \"Subject Key\", \"Background\" and \"Front Copy\"\n"
          "compiled in as constants, as one program per choice would be; x floor: folded / fetch floor;\n"
          "x run time: the effect's pass / the folded one, what choosing the modes at run time costs\n");
  appendf(out, "%-22s %-22s %7s %10s %-22s %7s %10s %-22s %7s %10s\n", "case", "capture folded", "x floor",
          "x run time", "trail folded", "x floor", "x run time", "final folded", "x floor", "x run time");
  // "x floor" is the folded pass over its fetch floor. "x run time" is the effect's pass over the
  // folded one, so a value above 1 is the cost of choosing modes at run time.
  for (const CaseResult& r : results) {
    appendf(out, "%-22s %-22s %7.2f %10.2f %-22s %7.2f %10.2f %-22s %7.2f %10.2f\n", r.benchCase.label.c_str(),
            timing(r.captureFolded).c_str(), CaseResult::ratio(r.captureFolded, r.captureFloor),
            CaseResult::ratio(r.capturePass, r.captureFolded), timing(r.trailFolded).c_str(),
            CaseResult::ratio(r.trailFolded, r.trailFloor), CaseResult::ratio(r.trailPass, r.trailFolded),
            timing(r.finalFolded).c_str(), CaseResult::ratio(r.finalFolded, r.finalFloor),
            CaseResult::ratio(r.finalPass, r.finalFolded));
  }
  appendf(out, "\ncost model, per frame (any GPU): fragments and texture reads per output pixel\n\n");
  appendf(out, "%-22s %-10s %6s %10s %6s %9s %9s %9s %9s %9s %9s\n", "case", "history", "layers", "memory MiB",
          "copies", "capt frag", "trail frag", "trail r/f", "trail r/px", "final r/px", "reads/px");
  for (const CaseResult& r : results) {
    const CostModel& m = r.model;
    char history[32];
    std::snprintf(history, sizeof history, "%dx%d", m.historyWidth, m.historyHeight);
    // The memory column adds history, trail and occupancy bytes before converting to MiB.
    appendf(out, "%-22s %-10s %6d %10.1f %6d %9.3f %10.3f %9.2f %10.2f %10.2f %9.2f\n", r.benchCase.label.c_str(),
            history, m.layers, mebibytes(m.historyBytes() + m.trailBytes() + m.occupancyBytes()), m.drawnCopies,
            m.fragmentsPerOutputPixel(m.capture), m.fragmentsPerOutputPixel(m.trail), m.trail.readsPerFragment,
            m.readsPerOutputPixel(m.trail), m.readsPerOutputPixel(m.final), m.totalReadsPerOutputPixel());
  }
  appendf(out,
          "\nmemory: history (w x h x layers x 4 bytes) plus the trail target (w x h x 4) plus the\n"
          "occupancy and copy mask (per 8 x 8 history tile: one byte per layer, one of scratch, four of mask)\n");
  return out;
}

namespace {

// One object per timed draw: the label first, then median, p10 and p90 merged in by update, so
// each draw reads as a flat object.
Json drawsJson(const CaseResult& r) {
  Json draws = Json::array();
  for (const CaseResult::Draw& draw : r.draws) {
    Json entry = {{"label", draw.label}};
    entry.update(jsonTiming(draw.time));
    draws.push_back(entry);
  }
  return draws;
}

}  // namespace

// For each case, the times go under "milliseconds" and the ratios sit at case level. The same
// guards as in the table give 0 for a non-positive denominator.
std::string formatBenchJson(const RunDescription& run, const std::vector<CaseResult>& results) {
  Json cases = Json::array();
  for (const CaseResult& r : results) {
    const CostModel& m = r.model;
    cases.push_back({
        {"label", r.benchCase.label},
        {"width", r.benchCase.width},
        {"height", r.benchCase.height},
        {"settings", r.benchCase.assignments},
        {"milliseconds",
         {{"plugin", jsonTiming(r.plugin)},
          {"copy", jsonTiming(r.copy)},
          {"captureFloor", jsonTiming(r.captureFloor)},
          {"trailFloor", jsonTiming(r.trailFloor)},
          {"finalFloor", jsonTiming(r.finalFloor)},
          {"floorSum", jsonTiming(r.floorSum)},
          {"capturePass", jsonTiming(r.capturePass)},
          {"trailPass", jsonTiming(r.trailPass)},
          {"trailFullRead", jsonTiming(r.trailFullRead)},
          {"finalPass", jsonTiming(r.finalPass)},
          {"captureReplicaDraws", jsonTiming(r.captureReplicaDraws)},
          {"trailReplicaDraws", jsonTiming(r.trailReplicaDraws)},
          {"finalReplicaDraws", jsonTiming(r.finalReplicaDraws)},
          {"captureFolded", jsonTiming(r.captureFolded)},
          {"trailFolded", jsonTiming(r.trailFolded)},
          {"finalFolded", jsonTiming(r.finalFolded)}}},
        {"pluginDraws",
         {{"linkedFrame", jsonTiming(r.timedFrame)}, {"sumOfDraws", jsonTiming(r.drawSum)}, {"draws", drawsJson(r)}}},
        {"replicaToTimedDraws",
         jsonRatios(ratioOf(r.captureReplicaDraws.median, r.timedCapture()),
                    ratioOf(r.trailReplicaDraws.median, r.timedTrail()),
                    ratioOf(r.finalReplicaDraws.median, r.timedFinal()))},
        {"coveredFraction", rounded(r.coveredFraction)},
        {"pluginToCopy", rounded(r.pluginToCopy())},
        {"pluginToFloor", rounded(r.pluginToFloor())},
        {"passToFloor",
         jsonRatios(CaseResult::ratio(r.capturePass, r.captureFloor), CaseResult::ratio(r.trailPass, r.trailFloor),
                    CaseResult::ratio(r.finalPass, r.finalFloor))},
        {"foldedToFloor",
         jsonRatios(CaseResult::ratio(r.captureFolded, r.captureFloor), CaseResult::ratio(r.trailFolded, r.trailFloor),
                    CaseResult::ratio(r.finalFolded, r.finalFloor))},
        {"passToFolded",
         jsonRatios(CaseResult::ratio(r.capturePass, r.captureFolded), CaseResult::ratio(r.trailPass, r.trailFolded),
                    CaseResult::ratio(r.finalPass, r.finalFolded))},
        {"model",
         {{"historyWidth", m.historyWidth},
          {"historyHeight", m.historyHeight},
          {"layers", m.layers},
          {"historyBytes", m.historyBytes()},
          {"trailBytes", m.trailBytes()},
          {"occupancyBytes", m.occupancyBytes()},
          {"drawnCopies", m.drawnCopies},
          {"capturesPerFrame", rounded(m.capturesPerFrame)},
          {"capture", jsonPass(m, m.capture)},
          {"trail", jsonPass(m, m.trail)},
          {"trailCulled", jsonPass(m, m.trailCulled)},
          {"final", jsonPass(m, m.final)},
          {"readsPerOutputPixel", rounded(m.totalReadsPerOutputPixel())}}},
    });
  }
  // The run's facts come first and the case array last; ordered_json keeps this key order.
  const Json report = {{"renderer", run.renderer},
                       {"warmupFrames", run.warmupFrames},
                       {"frames", run.frames},
                       {"frameStepSeconds", rounded(run.frameStep)},
                       {"cases", cases}};
  // dump(2) indents by two spaces, and the trailing newline ends the output.
  return report.dump(2) + "\n";
}

}  // namespace ffgl_host
