// `ffgl-host render`: a clip or the built-in performer through an effect, frame by
// frame as a video host drives it, into an .mp4, a .gif or a folder of PNG frames.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "tools/ffgl-host/render/clip_placement.h"
#include "tools/ffgl-host/render/ffmpeg_decoder.h"
#include "tools/ffgl-host/render/render_options.h"
#include "tools/ffgl-host/shared/ffmpeg/arguments.h"
#include "tools/ffgl-host/shared/ffmpeg/encoder.h"
#include "tools/ffgl-host/shared/performer/performer_source.h"
#include "tools/ffgl-host/shared/performer/pose.h"
#include "tools/ffgl-host/shared/progress_meter.h"
#include "tools/ffgl-host/shared/render_clock.h"
#include "tools/ffgl-host/shared/render_host.h"
#include "tools/ffgl-host/shared/render_parameters.h"
#include "tools/ffgl-host/shared/render_platform.h"
#include "tools/ffgl-host/verbs.h"

namespace ffgl_host {

namespace {

int fail(const RenderFailure& failure) {
  std::fprintf(stderr, "ffgl-host render: %s\n", failure.message.c_str());
  return failure.exitCode;
}

// Everything a render needs that can be checked before any GL work: the output
// kind, the input file, ffmpeg, the module and the parameter values.
struct RenderPlan {
  OutputKind outputKind = OutputKind::Mp4;
  std::unique_ptr<RenderHost> host;
  std::vector<ParameterAssignment> assignments;
  const hosting::ParameterInfo* freeze = nullptr;
  std::uint32_t frames = 0;  // 0: until the input ends
  ClipFacts clip;            // of the --input clip; width 0 for the performer
  ClipPlacement placement;   // the render size, and where the clip's picture goes in it
};

bool plan(const RenderOptions& options, const std::string& defaultModule, RenderPlan& result, RenderFailure& failure) {
  if (!outputKindOf(options.outputPath, result.outputKind, failure.message)) {
    failure.exitCode = kExitUsage;
    return false;
  }
  std::error_code ignored;
  if (!options.inputPath.empty() && !isSequencePattern(options.inputPath) &&
      !std::filesystem::exists(options.inputPath, ignored)) {
    failure = {kExitInputMissing, "input file not found: " + options.inputPath};
    return false;
  }
  if (!findProgram("ffmpeg", failure.message)) {
    failure.exitCode = kExitFfmpegMissing;
    return false;
  }
  if (options.inputPath.empty()) {
    result.placement = placeClip(options.width, options.height, options.width, options.height);
  } else {
    result.clip = probeClip(options.inputPath);
    if (result.clip.width == 0) {
      failure = {kExitInputMissing, "ffmpeg could not decode " + options.inputPath + ": ffprobe finds no video in it"};
      return false;
    }
    // Each image of a sequence is one frame of the render.
    if (isSequencePattern(options.inputPath)) result.clip.framesPerSecond = options.run.framesPerSecond;
    result.placement = placeClip(result.clip.width, result.clip.height, options.width, options.height);
  }
  result.host = RenderHost::open(options.run.modulePath.empty() ? defaultModule : options.run.modulePath, failure);
  if (!result.host) return false;
  const std::vector<hosting::ParameterInfo>& parameters = result.host->metadata().parameters;
  if (!resolveAssignments(options.run.assignments, parameters, result.assignments, failure.message)) {
    failure.exitCode = kExitUsage;
    return false;
  }
  if (options.freezeAtSeconds >= 0.0) {
    result.freeze = findParameter(parameters, "Freeze");
    if (!result.freeze) {
      failure = {kExitUsage, "--freeze-at: the plugin has no parameter \"Freeze\""};
      return false;
    }
  }
  const double fallbackSeconds = options.inputPath.empty() ? kPerformerLoopSeconds : 0.0;
  result.frames = framesToRender(options.frames, options.seconds, options.run.framesPerSecond, fallbackSeconds);
  return true;
}

std::unique_ptr<FrameSource> startSource(const RenderOptions& options, const RenderPlan& plan, RenderFailure& failure) {
  if (options.inputPath.empty()) {
    return std::make_unique<PerformerSource>(
        plan.placement.outputWidth, plan.placement.outputHeight, options.run.framesPerSecond,
        options.run.greenScreen ? PerformerBackdrop::GreenScreen : PerformerBackdrop::Transparent);
  }
  std::unique_ptr<FfmpegDecoder> decoder = FfmpegDecoder::start(
      options.inputPath, plan.clip, plan.placement, options.run.framesPerSecond, plan.frames, failure.message);
  if (!decoder) failure.exitCode = kExitFailure;
  return decoder;
}

std::string sizeText(std::uint32_t width, std::uint32_t height) {
  return std::to_string(width) + "x" + std::to_string(height);
}

std::string rateText(double framesPerSecond) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4g fps", framesPerSecond);
  return text;
}

// What the render made of the clip's size and rate, for the summary line.
std::string clipText(const ClipFacts& clip, const ClipPlacement& placement, double framesPerSecond) {
  const ClipPlacement& p = placement;
  std::string text = "from a " + sizeText(clip.width, clip.height) + " clip at " +
                     (clip.framesPerSecond > 0.0 ? rateText(clip.framesPerSecond) : "an unknown rate") + ": ";
  if (p.fills() && p.outputWidth == clip.width && p.outputHeight == clip.height) {
    text += "size kept";
  } else if (p.fills()) {
    text += "scaled to " + sizeText(p.outputWidth, p.outputHeight);
  } else {
    text += "fitted into " + sizeText(p.outputWidth, p.outputHeight) + " as " +
            sizeText(p.pictureWidth, p.pictureHeight) + ", the rest transparent";
  }
  text += std::abs(clip.framesPerSecond - framesPerSecond) < 1e-3 ? ", rate kept"
                                                                  : ", resampled to " + rateText(framesPerSecond);
  return text;
}

}  // namespace

int runRender(const VerbInput& input) {
  RenderOptions options;
  std::string error;
  if (!parseRenderOptions(input.arguments, options, error)) {
    std::fprintf(stderr, "ffgl-host render: %s\n(ffgl-host render --help lists the options)\n", error.c_str());
    return kExitUsage;
  }
  if (options.help) {
    std::fputs(kRenderHelp, stdout);
    return kExitOk;
  }

  RenderFailure failure;
  RenderPlan renderPlan;
  if (!plan(options, input.defaultModule, renderPlan, failure)) return fail(failure);
  // Read by the plugin on its first frame: a steady step per frame, whatever the
  // machine's speed, so a render is the same every time.
  setEnvironmentVariable("ORVAN_FIXED_DT", fixedStepText(options.run.framesPerSecond));

  std::unique_ptr<FrameSource> source = startSource(options, renderPlan, failure);
  if (!source) return fail(failure);
  RenderHost& renderHost = *renderPlan.host;
  const std::uint32_t width = renderPlan.placement.outputWidth, height = renderPlan.placement.outputHeight;
  if (!renderHost.startGl(width, height, failure)) return fail(failure);
  std::unique_ptr<hosting::PluginInstance> instance = renderHost.instantiate(failure);
  if (!instance) return fail(failure);
  std::vector<std::string> notes;
  if (!applyAssignments(*instance, renderHost.metadata().parameters, renderPlan.assignments, notes, failure.message)) {
    return fail(failure);
  }
  for (const std::string& note : notes) std::fprintf(stderr, "ffgl-host render: %s\n", note.c_str());

  std::unique_ptr<FfmpegEncoder> encoder = FfmpegEncoder::start(renderPlan.outputKind, options.outputPath, width,
                                                                height, options.run.framesPerSecond, failure.message);
  if (!encoder) return fail(failure);

  const std::uint32_t freezeFrame =
      renderPlan.freeze ? frameAtSeconds(options.freezeAtSeconds, options.run.framesPerSecond) : 0;
  ProgressMeter progress(stderr, standardErrorIsTerminal(),
                         renderPlan.frames > 0 ? renderPlan.frames : source->expectedFrames());
  hosting::Image picture, output;
  std::uint32_t frame = 0;
  for (; renderPlan.frames == 0 || frame < renderPlan.frames; ++frame) {
    if (!source->next(picture)) break;
    if (renderPlan.freeze && (frame == freezeFrame || frame == freezeFrame + 1)) {
      // A press is the value 1 for one frame, released to 0 on the next, as a
      // host's button sends it.
      instance->setFloat(renderPlan.freeze->index, frame == freezeFrame ? 1.0f : 0.0f);
    }
    const hosting::Transport transport =
        hosting::transportAtFrame(frame, options.run.framesPerSecond, options.run.beatsPerMinute);
    if (!renderHost.renderFrame(*instance, picture, transport, output, failure)) {
      progress.clear();
      failure.message = "frame " + std::to_string(frame + 1) + ": " + failure.message;
      return fail(failure);
    }
    if (!encoder->write(videoFrameOverBlack(output), failure.message)) {
      progress.clear();
      return fail(failure);
    }
    progress.frameDone();
  }

  progress.clear();
  if (!source->finish() || frame == 0) {
    std::string ignored;
    encoder->finish(ignored);
    return fail({kExitInputMissing, "ffmpeg could not decode " + options.inputPath});
  }
  if (!encoder->finish(failure.message)) return fail(failure);
  if (instance->deinstantiate() != ffgl::FF_SUCCESS) return fail({kExitFailure, "the plugin refused to deinstantiate"});

  char summary[512];
  std::snprintf(summary, sizeof summary, "rendered %u frames (%s) to %s in %.1f s", frame,
                sizeText(width, height).c_str(), options.outputPath.c_str(), progress.elapsedSeconds());
  progress.finish(options.inputPath.empty() ? std::string(summary)
                                            : summary + ("; " + clipText(renderPlan.clip, renderPlan.placement,
                                                                         options.run.framesPerSecond)));
  return kExitOk;
}

}  // namespace ffgl_host
