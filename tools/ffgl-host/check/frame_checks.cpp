#include "tools/ffgl-host/check/frame_checks.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tools/ffgl-host/check/crash_guard.h"
#include "tools/ffgl-host/check/host_picture.h"
#include "tools/hosting/gl_state.h"
#include "tools/hosting/host_framebuffer.h"
#include "tools/hosting/input_texture.h"
#include "tools/hosting/transport.h"

namespace ffgl_host {

namespace {

constexpr double kFramesPerSecond = 30.0;
constexpr float kBeatsPerMinute = 120.0f;
// The colour the host's output holds before each frame, as a host clears it.
constexpr hosting::Rgba8 kHostClearColour = {16, 32, 48, 255};

// One instance with its own input and output, as a host keeps them per layer.
struct Layer {
  std::unique_ptr<hosting::PluginInstance> instance;
  std::unique_ptr<hosting::InputTexture> input;
  std::unique_ptr<hosting::HostFramebuffer> output;
  std::uint32_t pictureOffset = 0;  // which pictures of the sequence it is fed
};

std::unique_ptr<Layer> makeLayer(const hosting::Host& host, const FrameCheckSize& size, std::uint32_t pictureOffset,
                                 std::string& error) {
  auto layer = std::make_unique<Layer>();
  layer->pictureOffset = pictureOffset;
  layer->instance = host.instantiate(size.width, size.height, error);
  if (!layer->instance) return nullptr;
  layer->output = hosting::HostFramebuffer::create(size.width, size.height, error);
  if (!layer->output) return nullptr;
  layer->input = hosting::InputTexture::create(hostPicture(size.width, size.height, pictureOffset), 0, 0, error);
  if (!layer->input) return nullptr;
  return layer;
}

// A second layer's settings: every parameter away from its default, so that
// state shared between instances shows.
void setOtherValues(const hosting::Host& host, const hosting::PluginInstance& instance) {
  for (const hosting::ParameterInfo& parameter : host.metadata().parameters) {
    if (hosting::isTextType(parameter.type) || parameter.type == ffgl::FF_TYPE_EVENT) continue;
    float value = parameter.min + 0.7f * (parameter.max - parameter.min);
    if (parameter.type == ffgl::FF_TYPE_OPTION && !parameter.elements.empty()) value = parameter.elements.back().value;
    if (parameter.type == ffgl::FF_TYPE_BOOLEAN) value = parameter.defaultValue > 0.5f ? 0.0f : 1.0f;
    instance.setFloat(parameter.index, value);
  }
}

std::string glErrorText(GLenum error) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%04x", error);
  return text;
}

// Draws the layer's frame and judges it as a host would see it afterwards; empty
// when all is well, else what went wrong.
std::string drawFrame(const hosting::Host& host, const Layer& layer, std::uint32_t frame) {
  const std::uint32_t width = layer.output->width(), height = layer.output->height();
  if (!layer.input->upload(hostPicture(width, height, frame + layer.pictureOffset))) return "cannot upload the input";
  layer.output->fill(kHostClearColour);
  while (glGetError() != GL_NO_ERROR) {
  }
  host.prepareFrame(*layer.instance, *layer.output, hosting::transportAtFrame(frame, kFramesPerSecond, kBeatsPerMinute));
  const hosting::GlStateSnapshot before = hosting::captureGlState();
  const ffgl::FFResult result = layer.instance->processFrame(layer.input->record(), layer.output->name());
  const GLenum error = glGetError();
  const hosting::GlStateSnapshot after = hosting::captureGlState();
  if (result != ffgl::FF_SUCCESS) return "frame " + std::to_string(frame) + " answered FF_FAIL";
  if (error != GL_NO_ERROR) return "frame " + std::to_string(frame) + " raised GL error " + glErrorText(error);
  if (after != before) {
    std::string items = hosting::describeDifferences(before, after);
    if (!items.empty() && items.back() == '\n') items.pop_back();
    return "frame " + std::to_string(frame) + " left the host's GL state changed: " + items;
  }
  return {};
}

struct LayerRun {
  std::vector<hosting::Image> pictures;
  std::string problem;
};

// `second`, when given, draws each of its frames right after the first layer's.
LayerRun runLayers(const hosting::Host& host, const FrameCheckSize& size, const Layer& first, const Layer* second) {
  LayerRun run;
  for (std::uint32_t frame = 0; frame < size.frames && run.problem.empty(); ++frame) {
    for (const Layer* layer : {&first, second}) {
      if (!layer) continue;
      const CrashStage stage("drawing frame " + std::to_string(frame) +
                             (second ? (layer == second ? " of the second instance" : " of the first instance") : ""));
      run.problem = drawFrame(host, *layer, frame);
      if (!run.problem.empty()) break;
      if (layer == &first) run.pictures.push_back(layer->output->read());
    }
  }
  return run;
}

// The first pixel where two runs differ, or empty when they agree.
std::string firstDifference(const std::vector<hosting::Image>& a, const std::vector<hosting::Image>& b) {
  for (std::size_t frame = 0; frame < a.size() && frame < b.size(); ++frame) {
    const hosting::Image& x = a[frame];
    const hosting::Image& y = b[frame];
    for (std::uint32_t row = 0; row < x.height; ++row) {
      for (std::uint32_t column = 0; column < x.width; ++column) {
        const hosting::Rgba8 p = x.at(column, row), q = y.at(column, row);
        if (p == q) continue;
        char text[160];
        std::snprintf(text, sizeof text, "frame %zu, pixel (%u, %u): %u %u %u %u against %u %u %u %u", frame, column,
                      row, p[0], p[1], p[2], p[3], q[0], q[1], q[2], q[3]);
        return text;
      }
    }
  }
  return a.size() == b.size() ? std::string{} : "a different number of frames";
}

// Deinstantiates the layer's instance and returns its identifier, now stale.
ffgl::FFInstanceID release(Layer& layer, CheckReport& report) {
  const ffgl::FFInstanceID id = layer.instance->id();
  const CrashStage stage("deinstantiating an instance");
  if (layer.instance->deinstantiate() != ffgl::FF_SUCCESS) {
    report.add(Outcome::Failure, "code 19 FF_DEINSTANTIATE_GL refused a live instance");
  }
  return id;
}

std::string sizeText(const FrameCheckSize& size) {
  return std::to_string(size.frames) + " frames at " + std::to_string(size.width) + "x" + std::to_string(size.height);
}

// One instance alone from the host's clean state; empty when it could not run.
std::optional<LayerRun> runAlone(const hosting::Host& host, const FrameCheckSize& size, CheckReport& report,
                                 ffgl::FFInstanceID& released) {
  std::string error;
  std::unique_ptr<Layer> layer;
  {
    const CrashStage stage("instantiating (code 18)");
    layer = makeLayer(host, size, 0, error);
  }
  if (!layer) {
    report.add(Outcome::Failure, error);
    return std::nullopt;
  }
  LayerRun run = runLayers(host, size, *layer, nullptr);
  released = release(*layer, report);
  return run;
}

}  // namespace

FramesOutcome checkFrames(const hosting::Host& host, const FrameCheckSize& size, CheckReport& report) {
  FramesOutcome outcome;
  ffgl::FFInstanceID& stale = outcome.staleInstance;
  const std::optional<LayerRun> reference = runAlone(host, size, report, stale);
  if (!reference) return outcome;
  if (!reference->problem.empty()) {
    report.add(Outcome::Failure, "from the host's clean state: " + reference->problem);
    return outcome;
  }
  report.add(Outcome::Pass, sizeText(size) + " from the host's clean state: every frame succeeded, raised no GL error "
                                             "and put the host's GL state back");
  // Only pictures that come back the same from the same host time can show what a
  // second instance changes: a plugin that reads a clock of its own gives others.
  const std::optional<LayerRun> repeat = runAlone(host, size, report, stale);
  if (!repeat || !repeat->problem.empty()) {
    if (repeat) report.add(Outcome::Failure, "a second run from the host's clean state: " + repeat->problem);
    return outcome;
  }
  const std::string unsteady = firstDifference(reference->pictures, repeat->pictures);
  if (!unsteady.empty()) {
    report.add(Outcome::Warning, "two runs with the same pictures and host times differ (" + unsteady +
                                     "; a clock of the plugin's own?), so a second instance's effect is not judged");
    return outcome;
  }
  outcome.picturesRepeat = true;

  std::string error;
  std::unique_ptr<Layer> first, second;
  {
    const CrashStage stage("instantiating two instances (code 18)");
    first = makeLayer(host, size, 0, error);
    if (first) second = makeLayer(host, size, 7, error);
  }
  if (!first || !second) {
    report.add(Outcome::Failure, "a second instance: " + error);
    if (first) stale = release(*first, report);
    return outcome;
  }
  setOtherValues(host, *second->instance);
  const LayerRun interleaved = runLayers(host, size, *first, second.get());
  if (!interleaved.problem.empty()) {
    report.add(Outcome::Failure, "two instances interleaved: " + interleaved.problem);
  } else if (const std::string difference = firstDifference(reference->pictures, interleaved.pictures);
             !difference.empty()) {
    report.add(Outcome::Failure,
               "a second instance drawn between the first one's frames changes the first one's pictures: " + difference);
  } else {
    report.add(Outcome::Pass, sizeText(size) + " of two instances interleaved, the second with other settings: "
                                               "the first one's pictures unchanged, the host's state put back");
  }
  release(*second, report);
  stale = release(*first, report);
  return outcome;
}

}  // namespace ffgl_host
