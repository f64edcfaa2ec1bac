#include "tools/ffgl-host/bench/report.h"

#include <cstdarg>
#include <cstdio>

namespace ffgl_host {

namespace {

void appendf(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));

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

double mebibytes(std::uint64_t bytes) { return static_cast<double>(bytes) / (1024.0 * 1024.0); }

std::string jsonText(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    if (static_cast<unsigned char>(c) >= 0x20) out += c;
  }
  return out + "\"";
}

void appendJsonTiming(std::string& out, const char* name, const TimingSummary& t, bool last = false) {
  appendf(out, "        \"%s\": {\"median\": %.4f, \"p10\": %.4f, \"p90\": %.4f}%s\n", name, t.median, t.p10, t.p90,
          last ? "" : ",");
}

void appendJsonPass(std::string& out, const char* name, const CostModel& m, const PassCost& pass, bool last = false) {
  appendf(out,
          "        \"%s\": {\"fragmentsPerFrame\": %.0f, \"fragmentsPerOutputPixel\": %.4f, "
          "\"readsPerFragment\": %.4f, \"readsPerOutputPixel\": %.4f}%s\n",
          name, pass.fragments, m.fragmentsPerOutputPixel(pass), pass.readsPerFragment, m.readsPerOutputPixel(pass),
          last ? "" : ",");
}

}  // namespace

std::string formatBenchTable(const RunDescription& run, const std::vector<CaseResult>& results) {
  std::string out;
  appendf(out, "GL %s\n", run.renderer.c_str());
  appendf(out, "%d timed frames after %d warm-up frames per case; frame step %.4g s; every draw waited for (glFinish)\n",
          run.frames, run.warmupFrames, run.frameStep);
  appendf(out, "times: ms, median [p10-p90], all of a case timed round by round in the same run\n\n");
  appendf(out, "whole frame: the plugin through FF_PROCESS_OPENGL, a plain copy of the input, and the sum of the\n"
               "fetch floors of its passes (capture + trail + final)\n");
  appendf(out, "%-22s %-24s %-22s %-22s %7s %7s\n", "case", "plugin", "copy", "floor sum", "x copy", "x floor");
  for (const CaseResult& r : results) {
    appendf(out, "%-22s %-24s %-22s %-22s %7.2f %7.2f\n", r.benchCase.label.c_str(), timing(r.plugin).c_str(),
            timing(r.copy).c_str(), timing(r.floorSum).c_str(), r.pluginToCopy(), r.pluginToFloor());
  }

  appendf(out, "\nper pass: the effect's own shader drawn alone by the bench / the fetch floor of that pass\n");
  appendf(out, "%-22s %-22s %-22s %6s %-22s %-22s %6s %-22s %-22s %6s\n", "case", "capture", "floor", "x",
          "trail", "floor", "x", "final", "floor", "x");
  for (const CaseResult& r : results) {
    appendf(out, "%-22s %-22s %-22s %6.2f %-22s %-22s %6.2f %-22s %-22s %6.2f\n", r.benchCase.label.c_str(),
            timing(r.capturePass).c_str(), timing(r.captureFloor).c_str(), CaseResult::ratio(r.capturePass, r.captureFloor),
            timing(r.trailPass).c_str(), timing(r.trailFloor).c_str(), CaseResult::ratio(r.trailPass, r.trailFloor),
            timing(r.finalPass).c_str(), timing(r.finalFloor).c_str(), CaseResult::ratio(r.finalPass, r.finalFloor));
  }
  appendf(out, "\nmodes folded: each pass with \"Look\", \"Order\", \"Subject Key\", \"Background\" and \"Front Copy\"\n"
               "compiled in as constants, as one program per choice would be; x floor: folded / fetch floor;\n"
               "x run time: the effect's pass / the folded one, what choosing the modes at run time costs\n");
  appendf(out, "%-22s %-22s %7s %10s %-22s %7s %10s %-22s %7s %10s\n", "case", "capture folded", "x floor",
          "x run time", "trail folded", "x floor", "x run time", "final folded", "x floor", "x run time");
  for (const CaseResult& r : results) {
    appendf(out, "%-22s %-22s %7.2f %10.2f %-22s %7.2f %10.2f %-22s %7.2f %10.2f\n", r.benchCase.label.c_str(),
            timing(r.captureFolded).c_str(), CaseResult::ratio(r.captureFolded, r.captureFloor),
            CaseResult::ratio(r.capturePass, r.captureFolded), timing(r.trailFolded).c_str(),
            CaseResult::ratio(r.trailFolded, r.trailFloor), CaseResult::ratio(r.trailPass, r.trailFolded),
            timing(r.finalFolded).c_str(), CaseResult::ratio(r.finalFolded, r.finalFloor),
            CaseResult::ratio(r.finalPass, r.finalFolded));
  }
  appendf(out, "\ncost model, per frame (any GPU): fragments and texture reads per output pixel\n\n");
  appendf(out, "%-22s %-10s %6s %10s %6s %9s %9s %9s %9s %9s %9s\n", "case", "history", "layers", "memory MiB", "copies",
          "capt frag", "trail frag", "trail r/f", "trail r/px", "final r/px", "reads/px");
  for (const CaseResult& r : results) {
    const CostModel& m = r.model;
    char history[32];
    std::snprintf(history, sizeof history, "%dx%d", m.historyWidth, m.historyHeight);
    appendf(out, "%-22s %-10s %6d %10.1f %6d %9.3f %10.3f %9.2f %10.2f %10.2f %9.2f\n", r.benchCase.label.c_str(),
            history, m.layers, mebibytes(m.historyBytes() + m.trailBytes()), m.drawnCopies,
            m.fragmentsPerOutputPixel(m.capture), m.fragmentsPerOutputPixel(m.trail), m.trail.readsPerFragment,
            m.readsPerOutputPixel(m.trail), m.readsPerOutputPixel(m.final), m.totalReadsPerOutputPixel());
  }
  appendf(out, "\nmemory: history (w x h x layers x 4 bytes) plus the trail target (w x h x 4)\n");
  return out;
}

std::string formatBenchJson(const RunDescription& run, const std::vector<CaseResult>& results) {
  std::string out = "{\n";
  appendf(out, "  \"renderer\": %s,\n", jsonText(run.renderer).c_str());
  appendf(out, "  \"warmupFrames\": %d,\n  \"frames\": %d,\n  \"frameStepSeconds\": %.6g,\n", run.warmupFrames,
          run.frames, run.frameStep);
  out += "  \"cases\": [\n";
  for (std::size_t i = 0; i < results.size(); ++i) {
    const CaseResult& r = results[i];
    const CostModel& m = r.model;
    out += "    {\n";
    appendf(out, "      \"label\": %s,\n", jsonText(r.benchCase.label).c_str());
    appendf(out, "      \"width\": %u,\n      \"height\": %u,\n", r.benchCase.width, r.benchCase.height);
    out += "      \"settings\": [";
    for (std::size_t a = 0; a < r.benchCase.assignments.size(); ++a) {
      out += (a ? ", " : "") + jsonText(r.benchCase.assignments[a]);
    }
    out += "],\n      \"milliseconds\": {\n";
    appendJsonTiming(out, "plugin", r.plugin);
    appendJsonTiming(out, "copy", r.copy);
    appendJsonTiming(out, "captureFloor", r.captureFloor);
    appendJsonTiming(out, "trailFloor", r.trailFloor);
    appendJsonTiming(out, "finalFloor", r.finalFloor);
    appendJsonTiming(out, "floorSum", r.floorSum);
    appendJsonTiming(out, "capturePass", r.capturePass);
    appendJsonTiming(out, "trailPass", r.trailPass);
    appendJsonTiming(out, "finalPass", r.finalPass);
    appendJsonTiming(out, "captureFolded", r.captureFolded);
    appendJsonTiming(out, "trailFolded", r.trailFolded);
    appendJsonTiming(out, "finalFolded", r.finalFolded, true);
    out += "      },\n";
    appendf(out, "      \"pluginToCopy\": %.4f,\n      \"pluginToFloor\": %.4f,\n", r.pluginToCopy(),
            r.pluginToFloor());
    appendf(out, "      \"passToFloor\": {\"capture\": %.4f, \"trail\": %.4f, \"final\": %.4f},\n",
            CaseResult::ratio(r.capturePass, r.captureFloor), CaseResult::ratio(r.trailPass, r.trailFloor),
            CaseResult::ratio(r.finalPass, r.finalFloor));
    appendf(out, "      \"foldedToFloor\": {\"capture\": %.4f, \"trail\": %.4f, \"final\": %.4f},\n",
            CaseResult::ratio(r.captureFolded, r.captureFloor), CaseResult::ratio(r.trailFolded, r.trailFloor),
            CaseResult::ratio(r.finalFolded, r.finalFloor));
    appendf(out, "      \"passToFolded\": {\"capture\": %.4f, \"trail\": %.4f, \"final\": %.4f},\n",
            CaseResult::ratio(r.capturePass, r.captureFolded), CaseResult::ratio(r.trailPass, r.trailFolded),
            CaseResult::ratio(r.finalPass, r.finalFolded));
    out += "      \"model\": {\n";
    appendf(out, "        \"historyWidth\": %d,\n        \"historyHeight\": %d,\n        \"layers\": %d,\n",
            m.historyWidth, m.historyHeight, m.layers);
    appendf(out, "        \"historyBytes\": %llu,\n        \"trailBytes\": %llu,\n",
            static_cast<unsigned long long>(m.historyBytes()), static_cast<unsigned long long>(m.trailBytes()));
    appendf(out, "        \"drawnCopies\": %d,\n        \"capturesPerFrame\": %.4f,\n", m.drawnCopies,
            m.capturesPerFrame);
    appendJsonPass(out, "capture", m, m.capture);
    appendJsonPass(out, "trail", m, m.trail);
    appendJsonPass(out, "final", m, m.final);
    appendf(out, "        \"readsPerOutputPixel\": %.4f\n", m.totalReadsPerOutputPixel());
    out += "      }\n";
    out += i + 1 < results.size() ? "    },\n" : "    }\n";
  }
  out += "  ]\n}\n";
  return out;
}

}  // namespace ffgl_host
