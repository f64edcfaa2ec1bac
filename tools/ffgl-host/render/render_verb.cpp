// `ffgl-host render`: a clip or the built-in performer through an effect, frame by
// frame as a video host drives it, into an .mp4, a .gif or a folder of PNG frames.
#include <atomic>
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
#include "tools/hosting/gl_context.h"
#include "tools/isolation/crash_guard.h"
#include "tools/isolation/picture_pipe.h"
#include "tools/isolation/pipe_thread.h"
#include "tools/isolation/plugin_faults.h"
#include "tools/isolation/verb_supervisor.h"
#include "tools/isolation/verb_worker.h"

namespace ffgl_host {

namespace {

int fail(const RenderFailure& failure) {
  std::fprintf(stderr, "ffgl-host render: %s\n", failure.message.c_str());
  return failure.exitCode;
}

// Everything a render needs that can be checked without the module: the output
// kind, the input file, ffmpeg, the clip, the size and the length.
struct RenderPlan {
  OutputKind outputKind = OutputKind::Mp4;
  std::uint32_t frames = 0;  // 0: until the input ends
  ClipFacts clip;            // of the --input clip; width 0 for the performer
  ClipPlacement placement;   // the render size, and where the clip's picture goes in it
};

bool plan(const RenderOptions& options, RenderPlan& result, RenderFailure& failure) {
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
  const double fallbackSeconds = options.inputPath.empty() ? kPerformerLoopSeconds : 0.0;
  result.frames = framesToRender(options.frames, options.seconds, options.run.framesPerSecond, fallbackSeconds);
  return true;
}

// The instance made, and each frame drawn from the host's picture and sent back.
void drawFrames(VerbWorker& worker, const RenderOptions& options, RenderHost& renderHost,
                const std::vector<ParameterAssignment>& assignments, const hosting::ParameterInfo* freeze,
                Picture& request) {
  const auto fail = [&worker](const RenderFailure& failure) { worker.fail(failure.exitCode, failure.message); };
  const std::vector<hosting::ParameterInfo>& parameters = renderHost.metadata().parameters;
  const std::uint32_t freezeFrame = freeze ? frameAtSeconds(options.freezeAtSeconds, options.run.framesPerSecond) : 0;
  RenderFailure failure;
  std::string error;
  if (!renderHost.startGl(request.width, request.height, failure)) fail(failure);
  std::unique_ptr<hosting::PluginInstance> instance;
  {
    const CrashStage stage("instantiating (code 18)");
    instance = renderHost.instantiate(failure);
  }
  if (!instance) fail(failure);
  std::vector<std::string> notes;
  {
    const CrashStage stage("setting the instance's parameters");
    if (!applyAssignments(*instance, parameters, assignments, notes, error)) fail({kExitFailure, error});
  }
  for (const std::string& note : notes) worker.warn("ffgl-host render: " + note);

  hosting::Image picture, output;
  for (std::uint32_t frame = 0;; ++frame) {
    if (frame > 0 && !receivePicture(worker.picturesFromHost(), request)) break;
    const CrashStage stage("drawing frame " + std::to_string(frame));
    if (freeze && (frame == freezeFrame || frame == freezeFrame + 1)) {
      // A press is the value 1 for one frame, released to 0 on the next, as a
      // host's button sends it.
      instance->setFloat(freeze->index, frame == freezeFrame ? 1.0f : 0.0f);
    }
    picture.width = request.width;
    picture.height = request.height;
    picture.pixels.swap(request.bytes);
    const hosting::Transport transport =
        hosting::transportAtFrame(frame, options.run.framesPerSecond, options.run.beatsPerMinute);
    if (!renderHost.renderFrame(*instance, picture, transport, output, failure)) {
      fail({failure.exitCode, "frame " + std::to_string(frame + 1) + ": " + failure.message});
    }
    const VideoFrame video = videoFrameOverBlack(output);
    if (!sendPicture(worker.picturesToHost(), "", video.width, video.height, 3, video.rgb.data())) break;
    picture.pixels.swap(request.bytes);
  }
  const CrashStage stage("deinstantiating (code 19)");
  if (instance->deinstantiate() != ffgl::FF_SUCCESS) fail({kExitFailure, "the plugin refused to deinstantiate"});
}

// In the worker: the module loaded, checked and instantiated; then, for each
// input picture the host sends, one frame drawn and its picture sent back, until
// the host sends the end.
int serveRender(const VerbInput& input) {
  const std::unique_ptr<VerbWorker> worker = VerbWorker::become(input.arguments);
  RenderOptions options;
  std::string error;
  if (!worker || !parseRenderOptions(worker->words(), options, error)) return kExitUsage;
  const auto fail = [&worker](const RenderFailure& failure) { worker->fail(failure.exitCode, failure.message); };
  RenderFailure failure;

  WorkerRenderHost opened = openRenderHostInWorker(
      *worker, options.run.modulePath.empty() ? input.defaultModule : options.run.modulePath);
  std::unique_ptr<RenderHost>& renderHost = opened.host;
  const std::vector<hosting::ParameterInfo>& parameters = renderHost->metadata().parameters;
  std::vector<ParameterAssignment> assignments;
  if (!resolveAssignments(options.run.assignments, parameters, assignments, error)) fail({kExitUsage, error});
  const hosting::ParameterInfo* freeze = nullptr;
  if (options.freezeAtSeconds >= 0.0) {
    freeze = findParameter(parameters, "Freeze");
    if (!freeze) fail({kExitUsage, "--freeze-at: the plugin has no parameter \"Freeze\""});
  }

  Picture request;
  if (receivePicture(worker->picturesFromHost(), request)) {
    drawFrames(*worker, options, *renderHost, assignments, freeze, request);
  }
  std::shared_ptr<hosting::PluginModule> module = renderHost->module();
  renderHost.reset();
  worker->finish(std::move(module));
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

// The host's side of the frames, on two threads of its own while the main one
// supervises the worker: one hands the worker each input picture, the other takes
// each output picture to the encoder, so that decoding, drawing and encoding
// overlap. Both give up once `stop` is set: the worker and every process of the
// plugin have ended by then, and nothing can send or take another picture.
class FramePump {
 public:
  FramePump(FrameSource& source, FfmpegEncoder& encoder, PicturePipes& pipes, ProgressMeter& progress,
            std::uint32_t frames)
      : source_(source), encoder_(encoder), pipes_(pipes), progress_(progress), frames_(frames) {}

  void start() {
    feeder_ = std::make_unique<PipeThread>([this] { feed(); });
    collector_ = std::make_unique<PipeThread>([this] { collect(); });
  }

  // Once the worker has ended.
  void stop() {
    stop_ = true;
    feeder_->join();
    collector_->join();
  }

  std::uint32_t framesFed() const { return fed_; }
  std::uint32_t framesEncoded() const { return encoded_; }
  bool sourceEnded() const { return sourceEnded_; }
  const std::string& encoderError() const { return encoderError_; }

 private:
  void feed() {
    hosting::Image picture;
    while (!stop_ && !enough_ && (frames_ == 0 || fed_ < frames_)) {
      if (!source_.next(picture)) {
        sourceEnded_ = true;
        break;
      }
      if (!sendPicture(pipes_.toWorker(), "", picture.width, picture.height, 4, picture.pixels.data(), &stop_)) return;
      ++fed_;
    }
    sendEndOfPictures(pipes_.toWorker(), &stop_);
  }

  void collect() {
    Picture picture;
    while (receivePicture(pipes_.fromWorker(), picture, &stop_)) {
      const VideoFrame frame{picture.width, picture.height, std::move(picture.bytes)};
      if (!encoderError_.empty()) continue;  // the worker is told to end by the feeder
      if (!encoder_.write(frame, encoderError_)) {
        enough_ = true;  // the feeder sends the end, and the worker ends its run
        continue;
      }
      ++encoded_;
      progress_.frameDone();
    }
  }

  FrameSource& source_;
  FfmpegEncoder& encoder_;
  PicturePipes& pipes_;
  ProgressMeter& progress_;
  const std::uint32_t frames_;
  std::atomic<bool> stop_{false}, enough_{false};
  std::atomic<std::uint32_t> fed_{0}, encoded_{0};
  std::atomic<bool> sourceEnded_{false};
  std::string encoderError_;
  std::unique_ptr<PipeThread> feeder_, collector_;
};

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
  if (isVerbWorker(input.arguments)) return serveRender(input);
  RenderOptions options;
  std::string error;
  if (!parseRenderOptions(input.arguments, options, error)) {
    std::fprintf(stderr, "ffgl-host render: %s\n(ffgl-host render --help lists the options)\n", error.c_str());
    return kExitUsage;
  }
  if (options.help) {
    std::printf("%s\n%s", kRenderHelp, kPluginFaultsHelp);
    return kExitOk;
  }

  RenderFailure failure;
  RenderPlan renderPlan;
  if (!plan(options, renderPlan, failure)) return fail(failure);
  // Read by the plugin on its first frame: a steady step per frame, whatever the
  // machine's speed, so a render is the same every time. The worker inherits it.
  setEnvironmentVariable("ORVAN_FIXED_DT", fixedStepText(options.run.framesPerSecond));

  // The decoder and the encoder are the host's, started before the worker so that
  // no process of the plugin holds a pipe of theirs: the encoder ends when the host
  // is done with it, whatever the plugin started.
  std::unique_ptr<FrameSource> source = startSource(options, renderPlan, failure);
  if (!source) return fail(failure);
  const std::uint32_t width = renderPlan.placement.outputWidth, height = renderPlan.placement.outputHeight;
  std::unique_ptr<FfmpegEncoder> encoder = FfmpegEncoder::start(renderPlan.outputKind, options.outputPath, width,
                                                                height, options.run.framesPerSecond, failure.message);
  if (!encoder) return fail(failure);
  PicturePipes pipes;
  if (!pipes.open(failure.message)) return fail(failure);

  VerbWorkerLaunch launch;
  launch.verb = "render";
  launch.words = input.arguments;
  launch.pictures = &pipes;
  ProgressMeter progress(stderr, standardErrorIsTerminal(),
                         renderPlan.frames > 0 ? renderPlan.frames : source->expectedFrames());
  FramePump pump(*source, *encoder, pipes, progress, renderPlan.frames);
  pump.start();
  VerbOutcome outcome = runVerbWorker(launch);
  pump.stop();
  progress.clear();

  const std::uint32_t frames = pump.framesEncoded();
  std::string encoderError = pump.encoderError();
  const bool encoded = encoder->finish(encoderError) && encoderError.empty();
  if (outcome.exitCode != kExitOk) {
    std::error_code ignored;
    if (frames == 0 && renderPlan.outputKind != OutputKind::PngFolder)
      std::filesystem::remove(options.outputPath, ignored);
    // What the video holds is as good as any: the frames before the fault, each as the plugin drew it.
    const std::string kept = !outcome.pluginFault || frames == 0 ? ""
                             : encoded ? "; frames 0 to " + std::to_string(frames - 1) + " are in " + options.outputPath
                                       : "; and ffmpeg could not finish " + options.outputPath;
    return finishVerb("render", outcome, kept);
  }
  if (!source->finish() || frames == 0) {
    return fail({kExitInputMissing, "ffmpeg could not decode " + options.inputPath});
  }
  if (!encoded) return fail({kExitFailure, encoderError});
  if (frames != pump.framesFed())
    return fail({kExitFailure,
                 "the worker sent " + std::to_string(frames) + " of " + std::to_string(pump.framesFed()) + " frames"});

  char summary[512];
  std::snprintf(summary, sizeof summary, "rendered %u frames (%s) to %s in %.1f s", frames,
                sizeText(width, height).c_str(), options.outputPath.c_str(), progress.elapsedSeconds());
  progress.finish(options.inputPath.empty() ? std::string(summary)
                                            : summary + ("; " + clipText(renderPlan.clip, renderPlan.placement,
                                                                         options.run.framesPerSecond)));
  return kExitOk;
}

}  // namespace ffgl_host
