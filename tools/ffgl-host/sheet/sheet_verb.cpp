// `ffgl-host sheet`: the same moment of the built-in performer under every option
// of one parameter ("Look", "Direction", ...), one labelled cell each, as one PNG.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "tools/ffgl-host/shared/ffmpeg/encoder.h"
#include "tools/ffgl-host/shared/performer/performer_source.h"
#include "tools/ffgl-host/shared/progress_meter.h"
#include "tools/ffgl-host/shared/render_clock.h"
#include "tools/ffgl-host/shared/render_host.h"
#include "tools/ffgl-host/shared/render_parameters.h"
#include "tools/ffgl-host/shared/render_platform.h"
#include "tools/ffgl-host/sheet/layout.h"
#include "tools/ffgl-host/sheet/sheet_options.h"
#include "tools/ffgl-host/verbs.h"

namespace ffgl_host {

namespace {

int fail(const RenderFailure& failure) {
  std::fprintf(stderr, "ffgl-host sheet: %s\n", failure.message.c_str());
  return failure.exitCode;
}

std::string parameterNameFor(const std::string& what) {
  if (what == "looks") return "Look";
  if (what == "directions") return "Direction";
  return what;
}

// The option parameter the sheet varies, or null with an error naming the ones
// there are.
const hosting::ParameterInfo* sheetParameter(const std::vector<hosting::ParameterInfo>& parameters, const std::string& what,
                                          RenderFailure& failure) {
  const hosting::ParameterInfo* parameter = findParameter(parameters, parameterNameFor(what));
  if (parameter && !parameter->elements.empty()) return parameter;
  std::string names;
  for (const hosting::ParameterInfo& candidate : parameters) {
    if (!candidate.elements.empty()) names += (names.empty() ? "\"" : ", \"") + candidate.name + "\"";
  }
  failure = {kExitUsage, "--what " + what + ": not an option parameter of the plugin; its option parameters are " +
                             (names.empty() ? std::string("none") : names)};
  return nullptr;
}

// One cell: a fresh instance with the sheet's settings and this option, run from
// the performer's first frame to the sheet's frame.
bool renderCell(const RenderHost& renderHost, const SheetOptions& options,
                const std::vector<ParameterAssignment>& assignments, ParameterAssignment option,
                ProgressMeter& progress, std::vector<std::string>& notes, VideoFrame& cell, RenderFailure& failure) {
  std::unique_ptr<hosting::PluginInstance> instance = renderHost.instantiate(failure);
  if (!instance) return false;
  std::vector<ParameterAssignment> settings = assignments;
  settings.push_back(option);
  if (!applyAssignments(*instance, renderHost.metadata().parameters, settings, notes, failure.message)) return false;

  PerformerSource performer(options.cellWidth, options.cellHeight, options.run.framesPerSecond,
                            options.run.greenScreen ? PerformerBackdrop::GreenScreen : PerformerBackdrop::Transparent);
  hosting::Image picture, output;
  for (std::uint32_t frame = 0; frame <= options.frame; ++frame) {
    performer.next(picture);
    const hosting::Transport transport =
        hosting::transportAtFrame(frame, options.run.framesPerSecond, options.run.beatsPerMinute);
    if (!renderHost.renderFrame(*instance, picture, transport, output, failure)) return false;
    progress.frameDone();
  }
  cell = videoFrameOverBlack(output);
  if (instance->deinstantiate() != ffgl::FF_SUCCESS) {
    failure = {kExitFailure, "the plugin refused to deinstantiate"};
    return false;
  }
  return true;
}

}  // namespace

int runSheet(const VerbInput& input) {
  SheetOptions options;
  std::string error;
  if (!parseSheetOptions(input.arguments, options, error)) {
    std::fprintf(stderr, "ffgl-host sheet: %s\n(ffgl-host sheet --help lists the options)\n", error.c_str());
    return kExitUsage;
  }
  if (options.help) {
    std::fputs(kSheetHelp, stdout);
    return kExitOk;
  }
  RenderFailure failure;
  if (!findProgram("ffmpeg", failure.message)) return fail({kExitFfmpegMissing, failure.message});
  setEnvironmentVariable("ORVAN_FIXED_DT", fixedStepText(options.run.framesPerSecond));

  std::unique_ptr<RenderHost> renderHost =
      RenderHost::open(options.run.modulePath.empty() ? input.defaultModule : options.run.modulePath, failure);
  if (!renderHost) return fail(failure);
  const std::vector<hosting::ParameterInfo>& parameters = renderHost->metadata().parameters;
  const hosting::ParameterInfo* varied = sheetParameter(parameters, options.what, failure);
  if (!varied) return fail(failure);
  std::vector<ParameterAssignment> assignments;
  if (!resolveAssignments(options.run.assignments, parameters, assignments, failure.message)) {
    return fail({kExitUsage, failure.message});
  }
  if (!renderHost->startGl(options.cellWidth, options.cellHeight, failure)) return fail(failure);

  ProgressMeter progress(stderr, standardErrorIsTerminal(),
                         static_cast<std::uint32_t>(varied->elements.size()) * (options.frame + 1));
  std::vector<SheetCell> cells;
  for (const hosting::ParameterElement& element : varied->elements) {
    SheetCell cell{element.name, {}};
    std::vector<std::string> notes;
    if (!renderCell(*renderHost, options, assignments, {varied->index, element.value}, progress, notes, cell.picture,
                    failure)) {
      progress.clear();
      return fail(failure);
    }
    // Every cell applies the same settings: the first one's notes say it all.
    if (cells.empty() && !notes.empty()) {
      progress.clear();
      for (const std::string& note : notes) std::fprintf(stderr, "ffgl-host sheet: %s\n", note.c_str());
    }
    cells.push_back(std::move(cell));
  }

  const VideoFrame sheet = composeSheet(cells, sheetGeometry(cells.size(), options.cellWidth, options.cellHeight));
  if (!writePng(options.outputPath, sheet, failure.message)) return fail(failure);
  char summary[512];
  std::snprintf(summary, sizeof summary, "sheet of %zu \"%s\" options (%ux%u cells, frame %u) written to %s in %.1f s",
                cells.size(), varied->name.c_str(), options.cellWidth, options.cellHeight, options.frame,
                options.outputPath.c_str(), progress.elapsedSeconds());
  progress.finish(summary);
  return kExitOk;
}

}  // namespace ffgl_host
