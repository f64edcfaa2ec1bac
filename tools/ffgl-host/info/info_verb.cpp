/*
 * Runs the info verb in two processes: the launching side parses the words and starts a worker
 * with the same words, and the worker loads the module, prints its metadata report and, when
 * --thumbnail asks, sends the thumbnail through a picture pipe. Without --thumbnail the worker's
 * outcome goes straight to finishVerb. With it, ffmpeg must be found and the pipes opened first, a
 * collector thread receives the picture while the worker runs, and the launcher checks the
 * picture's shape before writing it as a PNG. A worker that did not exit with 0 decides the
 * outcome before any thumbnail is looked at.
 */
#include <atomic>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "tools/ffgl-host/info/metadata_report.h"
#include "tools/ffgl-host/shared/ffmpeg/encoder.h"
#include "tools/ffgl-host/shared/ffmpeg/process.h"
#include "tools/ffgl-host/shared/render_failure.h"
#include "tools/ffgl-host/verbs.h"
#include "tools/hosting/host_session.h"
#include "tools/hosting/plugin_thumbnail.h"
#include "tools/isolation/pipe_thread.h"
#include "tools/isolation/picture_pipe.h"
#include "tools/isolation/plugin_faults.h"
#include "tools/isolation/verb_supervisor.h"
#include "tools/isolation/verb_worker.h"

namespace ffgl_host {

namespace {

constexpr const char* kUsage =
    "usage: ffgl-host info [--thumbnail FILE.png] [module]\n"
    "\n"
    "Loads an FFGL 2.x module as a host does, without GL, and prints its information\n"
    "record, its thumbnail's size (code 42) and its parameter table.\n"
    "\n"
    "  --thumbnail FILE.png  also writes the thumbnail, as a host receives it (rows\n"
    "                        from the top, alpha kept), through ffmpeg\n"
    "\n"
    "Exit codes: 0 printed, 1 the module does not load as an FFGL 2.x plugin, or it\n"
    "has no thumbnail to write, 2 bad arguments, 4 ffmpeg not found (--thumbnail).\n";

struct InfoOptions {
  std::string modulePath;     // empty for the plugin beside the program
  std::string thumbnailPath;  // where the thumbnail goes, if anywhere
};

bool parseInfoOptions(const std::vector<std::string>& words, InfoOptions& options) {
  std::vector<std::string> positional;
  for (std::size_t i = 0; i < words.size(); ++i) {
    // --thumbnail needs a non-empty value; without one the word falls to the next branch and,
    // starting with '-', makes the parse fail.
    if (words[i] == "--thumbnail" && i + 1 < words.size() && !words[i + 1].empty()) {
      options.thumbnailPath = words[++i];
    } else if (words[i].rfind("-", 0) == 0) {
      return false;
    } else {
      positional.push_back(words[i]);
    }
  }
  // At most one module path; none leaves modulePath empty.
  if (positional.size() > 1) return false;
  if (!positional.empty()) options.modulePath = positional[0];
  return true;
}

// In the worker: the module loaded and described, its report handed to the host,
// and its thumbnail when the host asked for it.
int serveInfo(const VerbInput& input) {
  const std::unique_ptr<VerbWorker> worker = VerbWorker::become(input.arguments);
  InfoOptions options;
  if (!worker || !parseInfoOptions(worker->words(), options)) return kExitUsage;
  // An empty path means the default module handed in with the input.
  const std::string modulePath = options.modulePath.empty() ? input.defaultModule : options.modulePath;
  std::string error;
  std::unique_ptr<hosting::Host> session = worker->openModule(modulePath, error);
  if (!session) worker->fail(kExitFailure, error);
  const hosting::ThumbnailAnswer thumbnail = hosting::readThumbnail(*session->module());
  worker->print(formatMetadataReport(modulePath, session->metadata(), thumbnail));
  if (!options.thumbnailPath.empty()) {
    if (!hosting::hasSoundThumbnail(thumbnail)) {
      worker->fail(kExitFailure, "--thumbnail: the plugin has no thumbnail to write (" + hosting::describeThumbnail(thumbnail) + ")");
    }
    // Four channels per pixel (RGBA), then the end of the pictures is signalled.
    sendPicture(worker->picturesToHost(), "thumbnail", thumbnail.width, thumbnail.height, 4, thumbnail.rgba.data());
    sendEndOfPictures(worker->picturesToHost());
  }
  // The session is released while its module is kept and handed to finish.
  std::shared_ptr<hosting::PluginModule> module = session->module();
  session.reset();
  worker->finish(std::move(module));
}

int fail(int exitCode, const std::string& message) {
  std::fprintf(stderr, "ffgl-host info: %s\n", message.c_str());
  return exitCode;
}

}  // namespace

int runInfo(const VerbInput& input) {
  // A worker invocation is recognised before help or parsing, since it carries the worker's own
  // words.
  if (isVerbWorker(input.arguments)) return serveInfo(input);
  if (asksForHelp(input.arguments)) {
    std::printf("%s\n%s", kUsage, kPluginFaultsHelp);
    return kExitOk;
  }
  InfoOptions options;
  if (!parseInfoOptions(input.arguments, options)) {
    std::fputs(kUsage, stderr);
    return kExitUsage;
  }
  VerbWorkerLaunch launch;
  launch.verb = "info";
  launch.words = input.arguments;
  // Without a thumbnail neither ffmpeg nor picture pipes are needed.
  if (options.thumbnailPath.empty()) return finishVerb("info", runVerbWorker(launch));

  std::string error;
  // ffmpeg is looked for before any worker starts, so a missing ffmpeg exits with 4 without
  // loading the module.
  if (!findProgram("ffmpeg", error)) return fail(kExitFfmpegMissing, error);
  PicturePipes pipes;
  if (!pipes.open(error)) return fail(kExitFailure, error);
  launch.pictures = &pipes;
  Picture thumbnail;
  std::atomic<bool> stop{false};
  // The collector runs while the worker does; stop is set after the worker has returned, and the
  // join comes before the thumbnail is read.
  PipeThread collector([&] { receivePicture(pipes.fromWorker(), thumbnail, &stop); });
  const VerbOutcome outcome = runVerbWorker(launch);
  stop = true;
  collector.join();
  // A failed worker is reported by finishVerb and whatever picture arrived is ignored.
  if (outcome.exitCode != kExitOk) return finishVerb("info", outcome);
  // Example: 64x48 needs exactly 12,288 bytes; the product is taken in std::size_t, and any other
  // size or channel count counts as no thumbnail.
  if (thumbnail.channels != 4 || thumbnail.bytes.size() != std::size_t{thumbnail.width} * thumbnail.height * 4) {
    return fail(kExitFailure, "the worker sent no thumbnail");
  }
  if (!writeRgbaPng(options.thumbnailPath, thumbnail.width, thumbnail.height, thumbnail.bytes.data(), error)) {
    return fail(kExitFailure, error);
  }
  std::printf("thumbnail (%ux%u) written to %s\n", thumbnail.width, thumbnail.height, options.thumbnailPath.c_str());
  return kExitOk;
}

}  // namespace ffgl_host
