// `ffgl-host sheet`: the same moment of the built-in performer under every option
// of one parameter ("Look", "Direction", ...), one labelled cell each, as one PNG.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "tools/ffgl-host/shared/ffmpeg/encoder.h"
#include "tools/ffgl-host/shared/performer/performer_source.h"
#include "tools/ffgl-host/shared/render_clock.h"
#include "tools/ffgl-host/shared/render_host.h"
#include "tools/ffgl-host/shared/render_parameters.h"
#include "tools/ffgl-host/shared/render_platform.h"
#include "tools/ffgl-host/sheet/layout.h"
#include "tools/ffgl-host/sheet/sheet_options.h"
#include "tools/ffgl-host/verbs.h"
#include "tools/hosting/gl_context.h"
#include "tools/isolation/crash_guard.h"
#include "tools/isolation/picture_pipe.h"
#include "tools/isolation/pipe_thread.h"
#include "tools/isolation/plugin_faults.h"
#include "tools/isolation/verb_supervisor.h"
#include "tools/isolation/verb_worker.h"

namespace ffgl_host {

namespace {

// Reports a failure on standard error with the verb's prefix and returns its exit code for the
// process.
int fail(const RenderFailure& failure) {
  std::fprintf(stderr, "ffgl-host sheet: %s\n", failure.message.c_str());
  return failure.exitCode;
}

// Maps the two shorthand words to parameter names and passes any other word through as is, so
// "looks" and "Look" select the same parameter.
std::string parameterNameFor(const std::string& what) {
  if (what == "looks") return "Look";
  if (what == "directions") return "Direction";
  return what;
}

// The option parameter the sheet varies, or null with an error naming the ones
// there are.
const hosting::ParameterInfo* sheetParameter(const std::vector<hosting::ParameterInfo>& parameters,
                                             const std::string& what, RenderFailure& failure) {
  const hosting::ParameterInfo* parameter = findParameter(parameters, parameterNameFor(what));
  // A parameter counts as an option parameter only when it lists elements; a name that exists but
  // has no elements is refused like an unknown one.
  if (parameter && !parameter->elements.empty()) return parameter;
  std::string names;
  for (const hosting::ParameterInfo& candidate : parameters) {
    // Builds a quoted, comma-separated list such as "Look", "Direction" for the message.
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
                const std::string& optionName, std::vector<std::string>& notes, VideoFrame& cell,
                RenderFailure& failure) {
  // Each cell gets its own instance, so no state left by one option's frames reaches the next
  // cell.
  std::unique_ptr<hosting::PluginInstance> instance;
  {
    const CrashStage stage("instantiating (code 18) for the cell \"" + optionName + "\"");
    instance = renderHost.instantiate(failure);
  }
  if (!instance) return false;
  // Works on a copy, so the shared assignments stay unchanged for the next cell; the varied option
  // goes after the --set assignments.
  std::vector<ParameterAssignment> settings = assignments;
  settings.push_back(option);
  {
    const CrashStage stage("setting the parameters of the cell \"" + optionName + "\"");
    if (!applyAssignments(*instance, renderHost.metadata().parameters, settings, notes, failure.message)) {
      return false;
    }
  }

  PerformerSource performer(options.cellWidth, options.cellHeight, options.run.framesPerSecond,
                            options.run.greenScreen ? PerformerBackdrop::GreenScreen : PerformerBackdrop::Transparent);
  hosting::Image picture, output;
  // Runs frames 0 through options.frame inclusive, so the default of 45 renders 46 frames. The
  // loop always runs at least once and leaves output set, and only the last output is kept.
  for (std::uint32_t frame = 0; frame <= options.frame; ++frame) {
    const CrashStage stage("drawing frame " + std::to_string(frame) + " of the cell \"" + optionName + "\"");
    performer.next(picture);
    const hosting::Transport transport =
        hosting::transportAtFrame(frame, options.run.framesPerSecond, options.run.beatsPerMinute);
    if (!renderHost.renderFrame(*instance, picture, transport, output, failure)) return false;
  }
  // The cell is taken from the last frame's output before the instance is deinstantiated.
  cell = videoFrameOverBlack(output);
  // This stage lasts to the end of the function, so it covers the deinstantiate call.
  const CrashStage stage("deinstantiating (code 19) the cell \"" + optionName + "\"");
  if (instance->deinstantiate() != ffgl::FF_SUCCESS) {
    failure = {kExitFailure, "the plugin refused to deinstantiate"};
    return false;
  }
  return true;
}

// In the worker: every cell drawn and sent to the host, labelled with its option.
int serveSheet(const VerbInput& input) {
  const std::unique_ptr<VerbWorker> worker = VerbWorker::become(input.arguments);
  SheetOptions options;
  std::string error;
  // The worker parses the same words that runSheet already accepted in the supervising process.
  if (!worker || !parseSheetOptions(worker->words(), options, error)) return kExitUsage;
  const auto fail = [&worker](const RenderFailure& failure) { worker->fail(failure.exitCode, failure.message); };
  RenderFailure failure;

  // With no module named on the command line, the default module beside the program is used.
  WorkerRenderHost opened = openRenderHostInWorker(
      *worker, options.run.modulePath.empty() ? input.defaultModule : options.run.modulePath);
  std::unique_ptr<RenderHost>& renderHost = opened.host;
  const std::vector<hosting::ParameterInfo>& parameters = renderHost->metadata().parameters;
  const hosting::ParameterInfo* varied = sheetParameter(parameters, options.what, failure);
  if (!varied) fail(failure);
  std::vector<ParameterAssignment> assignments;
  if (!resolveAssignments(options.run.assignments, parameters, assignments, error)) fail({kExitUsage, error});
  if (!renderHost->startGl(options.cellWidth, options.cellHeight, failure)) fail(failure);
  // Tells the host the varied parameter's name and its option count before any picture is sent;
  // runSheet checks the received cells against that count.
  worker->tell({"result", "sheet", varied->name, std::to_string(varied->elements.size())});

  // Cells are sent in the order of the parameter's elements, which is the order runSheet receives
  // them and lays them out.
  for (const hosting::ParameterElement& element : varied->elements) {
    VideoFrame cell;
    std::vector<std::string> notes;
    if (!renderCell(*renderHost, options, assignments, {varied->index, element.value}, element.name, notes, cell,
                    failure)) {
      fail(failure);
    }
    // Every cell applies the same settings: the first one's notes say it all.
    if (&element == &varied->elements.front()) {
      for (const std::string& note : notes) worker->warn("ffgl-host sheet: " + note);
    }
    // A failed send stops the loop, but the end marker below still goes out so the receiving loop
    // can finish; the host then counts fewer cells than announced.
    if (!sendPicture(worker->picturesToHost(), element.name, cell.width, cell.height, 3, cell.rgb.data())) break;
  }
  sendEndOfPictures(worker->picturesToHost());
  // The module is taken from the host before the host is destroyed and handed to finish, so it
  // stays referenced past the host's teardown.
  std::shared_ptr<hosting::PluginModule> module = renderHost->module();
  renderHost.reset();
  worker->finish(std::move(module));
}

}  // namespace

int runSheet(const VerbInput& input) {
  // One entry point serves both sides: when the arguments mark this process as the worker it draws
  // the cells, and otherwise it supervises.
  if (isVerbWorker(input.arguments)) return serveSheet(input);
  SheetOptions options;
  std::string error;
  // Parsed here as well, so bad words and --help are handled before any worker starts.
  if (!parseSheetOptions(input.arguments, options, error)) {
    std::fprintf(stderr, "ffgl-host sheet: %s\n(ffgl-host sheet --help lists the options)\n", error.c_str());
    return kExitUsage;
  }
  if (options.help) {
    std::printf("%s\n%s", kSheetHelp, kPluginFaultsHelp);
    return kExitOk;
  }
  RenderFailure failure;
  // ffmpeg is looked for before any cell is drawn, and its absence has its own exit code.
  if (!findProgram("ffmpeg", failure.message)) return fail({kExitFfmpegMissing, failure.message});
  // Set before the worker is launched, carrying a fixed time step derived from the frame rate.
  setEnvironmentVariable("ORVAN_FIXED_DT", fixedStepText(options.run.framesPerSecond));
  PicturePipes pipes;
  if (!pipes.open(failure.message)) return fail(failure);

  // The cells as the worker draws them, taken on a thread of their own while the
  // main one supervises the worker; the pipe ends with the worker.
  const auto started = std::chrono::steady_clock::now();
  std::vector<SheetCell> cells;
  std::atomic<bool> stop{false};
  // Collects cells on this thread while runVerbWorker blocks the main one; each picture's bytes
  // are moved into its cell.
  PipeThread collector([&] {
    Picture picture;
    while (receivePicture(pipes.fromWorker(), picture, &stop)) {
      cells.push_back({picture.label, {picture.width, picture.height, std::move(picture.bytes)}});
    }
  });
  std::string variedName;
  std::size_t optionCount = 0;
  VerbWorkerLaunch launch;
  launch.verb = "sheet";
  launch.words = input.arguments;
  launch.pictures = &pipes;
  // Only a four-field "result sheet" message is used; strtoul reads a malformed count as 0.
  const VerbOutcome outcome = runVerbWorker(launch, [&](const std::vector<std::string>& fields) {
    if (fields.size() == 4 && fields[0] == "result" && fields[1] == "sheet") {
      variedName = fields[2];
      optionCount = static_cast<std::size_t>(std::strtoul(fields[3].c_str(), nullptr, 10));
    }
  });
  // Stop is raised only after the worker has ended, and cells is read only after the join because
  // the collector thread writes to it until then.
  stop = true;
  collector.join();
  if (outcome.exitCode != kExitOk) return finishVerb("sheet", outcome);
  // No cells, or a count that differs from the one announced, means the worker stopped before
  // sending them all, for instance after a failed send.
  if (cells.empty() || cells.size() != optionCount) {
    return fail({kExitFailure,
                 "the worker sent " + std::to_string(cells.size()) + " of " + std::to_string(optionCount) + " cells"});
  }

  // The grid is sized for the number of cells actually received.
  const VideoFrame sheet = composeSheet(cells, sheetGeometry(cells.size(), options.cellWidth, options.cellHeight));
  if (!writePng(options.outputPath, sheet, failure.message)) return fail(failure);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::fprintf(stderr, "sheet of %zu \"%s\" options (%ux%u cells, frame %u) written to %s in %.1f s\n", cells.size(),
               variedName.c_str(), options.cellWidth, options.cellHeight, options.frame, options.outputPath.c_str(),
               seconds);
  return kExitOk;
}

}  // namespace ffgl_host
