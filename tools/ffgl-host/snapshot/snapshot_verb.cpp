// `ffgl-host snapshot`: drives one instance through a run of frames of the
// synthetic scene as a host would, checks that every frame succeeds and leaves the
// host's GL state as it found it, and writes the last frame's output picture.
// With ORVAN_FIXED_DT set the run is deterministic, so two builds of a plugin (say
// the Linux module and the Windows DLL) can be compared pixel by pixel.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tools/ffgl-host/shared/parameter_assignment.h"
#include "tools/ffgl-host/shared/synthetic_scene.h"
#include "tools/ffgl-host/snapshot/pam_file.h"
#include "tools/ffgl-host/verbs.h"
#include "tools/hosting/gl_context.h"
#include "tools/hosting/gl_state.h"
#include "tools/hosting/host_session.h"
#include "tools/hosting/input_texture.h"
#include "tools/hosting/transport.h"
#include "tools/isolation/crash_guard.h"
#include "tools/isolation/plugin_faults.h"
#include "tools/isolation/verb_supervisor.h"
#include "tools/isolation/verb_worker.h"

namespace ffgl_host {

namespace {

// Printed for --help, and on any parse error as the only message, since parseOptions gives no
// reason.
constexpr const char* kUsage =
    "usage: ffgl-host snapshot --out FILE.pam [options] [module]\n"
    "\n"
    "Drives one instance through frames of a synthetic scene, checks that each frame\n"
    "succeeds and leaves the host's GL state as it found it, and writes the last frame.\n"
    "\n"
    "  --out FILE.pam        where the last output picture goes\n"
    "  --input-out FILE.pam  where its input picture goes, if anywhere\n"
    "  --frames N            frames to run (default 30)\n"
    "  --size WxH            the frame size (default 160x90)\n"
    "  --set NAME=VALUE      a parameter, as for render; repeatable\n"
    "Exit codes: 0 written, 1 a frame failed or left the GL state changed, 2 bad arguments.\n";
// The frame rate and tempo are constants, so the transport for a given frame is the same on every
// run.
constexpr double kFramesPerSecond = 30.0;
constexpr float kBeatsPerMinute = 120.0f;

struct SnapshotOptions {
  std::string modulePath;
  std::string outputPath;
  std::string inputPath;  // where the last input picture goes, if anywhere
  std::uint32_t frames = 30;
  std::uint32_t width = 160;
  std::uint32_t height = 90;
  std::vector<std::string> assignments;
};

// Accepts only a whole decimal number from 1 to 100000 with nothing after it, so empty text, "0"
// and "12a" are refused. The same rule bounds the frame count and both sides of the size.
bool parseCount(const std::string& text, std::uint32_t& count) {
  char* end = nullptr;
  const unsigned long value = std::strtoul(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || value == 0 || value > 100000) return false;
  count = static_cast<std::uint32_t>(value);
  return true;
}

bool parseOptions(const VerbInput& input, SnapshotOptions& options) {
  const std::vector<std::string>& words = input.arguments;
  std::vector<std::string> positional;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    // An option in last place has no value, so it falls to the "--" branch below and is refused;
    // "--out" alone therefore fails.
    const bool hasValue = i + 1 < words.size();
    if (word == "--out" && hasValue) {
      options.outputPath = words[++i];
    } else if (word == "--input-out" && hasValue) {
      options.inputPath = words[++i];
    } else if (word == "--frames" && hasValue) {
      if (!parseCount(words[++i], options.frames)) return false;
    } else if (word == "--size" && hasValue) {
      const std::string size = words[++i];
      // Splits at the first 'x': "160x90" gives 160 and 90, while "x90" and "160" fail.
      const std::size_t x = size.find('x');
      if (x == std::string::npos || !parseCount(size.substr(0, x), options.width) ||
          !parseCount(size.substr(x + 1), options.height)) {
        return false;
      }
    } else if (word == "--set" && hasValue) {
      options.assignments.push_back(words[++i]);
    } else if (word.rfind("--", 0) == 0) {
      return false;
    } else {
      positional.push_back(word);
    }
  }
  // Allows at most one module path, and --out is mandatory.
  if (positional.size() > 1 || options.outputPath.empty()) return false;
  options.modulePath = positional.empty() ? input.defaultModule : positional[0];
  return true;
}

// An empty path stays empty, so "no --input-out" can still be told apart, and a failure leaves the
// path as given.
std::string absolutePath(const std::string& path) {
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  return path.empty() || error ? path : absolute.string();
}

// Turns a null answer from glGetString into "?".
const char* glText(GLenum name) {
  const auto* text = reinterpret_cast<const char*>(glGetString(name));
  return text ? text : "?";
}

// In the worker: the whole run, the module loaded here and nowhere else.
int serveSnapshot(const VerbInput& input) {
  const std::unique_ptr<VerbWorker> worker = VerbWorker::become(input.arguments);
  SnapshotOptions options;
  // Parses the words that runSnapshot already accepted, with the same default module.
  if (!worker || !parseOptions({worker->words(), input.defaultModule}, options)) return kExitUsage;
  // Fixed before the module runs: it may change the working directory.
  options.outputPath = absolutePath(options.outputPath);
  options.inputPath = absolutePath(options.inputPath);
  const auto fail = [&worker](const std::string& message) { worker->fail(kExitFailure, message); };

  std::string error;
  // Made before the module is loaded (the driver's threads are not the plugin's),
  // and left to the worker's end after every GL object below.
  const std::unique_ptr<hosting::GlContext> context = hosting::createHeadlessContext(error);
  if (!context) fail(error);
  std::unique_ptr<hosting::Host> session = worker->openModule(options.modulePath, error);
  if (!session) fail(error);
  std::vector<ParameterAssignment> assignments;
  for (const std::string& text : options.assignments) {
    ParameterAssignment assignment;
    if (!parseParameterAssignment(text, session->metadata().parameters, assignment, error)) fail(error);
    assignments.push_back(assignment);
  }

  // Reports the version and renderer of the context created above.
  worker->print(std::string("GL ") + glText(GL_VERSION) + " | " + glText(GL_RENDERER) + "\n");

  std::unique_ptr<hosting::PluginInstance> instance;
  {
    const CrashStage stage("instantiating (code 18)");
    // Watches whether the plugin changes the current context during instantiate; any change is
    // fatal, because frames could then no longer be read back.
    const hosting::ContextWatch instantiating;
    instance = session->instantiate(options.width, options.height, error);
    if (const std::string change = instantiating.afterCall(); !change.empty()) {
      fail("instantiating (code 18), the plugin " + change + "; no frame of it can be read back");
    }
  }
  if (!instance) fail(error);
  {
    const CrashStage stage("setting the instance's parameters");
    for (const ParameterAssignment& assignment : assignments) {
      // Each --set value goes to the instance in command-line order, and the plugin's display text
      // for it is printed back.
      if (instance->setFloat(assignment.index, assignment.value) != ffgl::FF_SUCCESS) {
        fail("the plugin refused parameter " + std::to_string(assignment.index));
      }
      const std::string& name = session->metadata().parameters[assignment.index].name;
      worker->print(name + " = " + instance->display(assignment.index).value_or("?") + "\n");
    }
  }

  const std::unique_ptr<hosting::HostFramebuffer> output =
      hosting::HostFramebuffer::create(options.width, options.height, error);
  if (!output) fail(error);
  // Created from frame 0 of the scene; each frame below uploads its own picture again.
  const std::unique_ptr<hosting::InputTexture> picture =
      hosting::InputTexture::create(syntheticSubjectFrame(options.width, options.height, 0), 0, 0, error);
  if (!picture) fail(error);

  hosting::Image scene;
  for (std::uint32_t frame = 0; frame < options.frames; ++frame) {
    const CrashStage stage("drawing frame " + std::to_string(frame));
    // After the loop, scene still holds the last frame's input, which --input-out writes.
    scene = syntheticSubjectFrame(options.width, options.height, frame);
    if (!picture->upload(scene)) fail("cannot upload frame " + std::to_string(frame));
    // The framebuffer is bound before the state capture, so the host's own binding is part of what
    // the plugin must restore.
    output->bind();
    const hosting::GlStateSnapshot before = hosting::captureGlState();
    const hosting::Transport transport = hosting::transportAtFrame(frame, kFramesPerSecond, kBeatsPerMinute);
    const hosting::ContextWatch drawing;
    const ffgl::FFResult result = session->renderFrame(*instance, picture->record(), *output, transport);
    // The context check comes before the result check, so a changed context is reported ahead of a
    // failed result.
    if (const std::string change = drawing.afterCall(); !change.empty()) {
      fail("frame " + std::to_string(frame) + ": the plugin " + change + "; its frame cannot be read back");
    }
    if (result != ffgl::FF_SUCCESS) fail("frame " + std::to_string(frame) + " failed");
    const hosting::GlStateSnapshot after = hosting::captureGlState();
    // Any difference between the states before and after the frame fails the run, with each
    // difference described.
    if (after != before) {
      fail("frame " + std::to_string(frame) + " left GL state changed:\n" +
           hosting::describeDifferences(before, after));
    }
  }
  // With every number capped at 100000, the summary fits in 160 bytes.
  char summary[160];
  std::snprintf(summary, sizeof summary, "%u frames at %ux%u: every frame succeeded and restored the GL state\n",
                options.frames, options.width, options.height);
  worker->print(summary);

  // Written before deinstantiate, while the instance and the framebuffer still exist.
  if (!writePam(options.outputPath, output->read(), error)) fail(error);
  worker->print("last frame written to " + options.outputPath + "\n");
  if (!options.inputPath.empty()) {
    if (!writePam(options.inputPath, scene, error)) fail(error);
    worker->print("its input written to " + options.inputPath + "\n");
  }

  {
    const CrashStage stage("deinstantiating (code 19)");
    if (instance->deinstantiate() != ffgl::FF_SUCCESS) fail("the plugin refused to deinstantiate");
  }
  worker->print("instance released\n");
  // The instance is released before the session, and the module is kept apart from the session so
  // it can be handed to finish.
  instance.reset();
  std::shared_ptr<hosting::PluginModule> module = session->module();
  session.reset();
  worker->finish(std::move(module));
}

}  // namespace

int runSnapshot(const VerbInput& input) {
  if (isVerbWorker(input.arguments)) return serveSnapshot(input);
  // Help is checked before parsing, so --help works even among otherwise bad words.
  if (asksForHelp(input.arguments)) {
    std::printf("%s\n%s", kUsage, kPluginFaultsHelp);
    return kExitOk;
  }
  SnapshotOptions options;
  // Checked in this process, so bad arguments get the usage text before any worker starts.
  if (!parseOptions(input, options)) {
    std::fprintf(stderr, "%s", kUsage);
    return kExitUsage;
  }
  VerbWorkerLaunch launch;
  launch.verb = "snapshot";
  launch.words = input.arguments;
  // No picture pipe is set up here, because the worker writes its files itself and only prints.
  return finishVerb("snapshot", runVerbWorker(launch));
}

}  // namespace ffgl_host
