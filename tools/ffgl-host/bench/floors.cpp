/*
 * Builds the GL state for one measured situation and draws the fetch floors that the effect's
 * passes are compared against. `create` fills every layer of a history array with one picture and
 * uploads it into a trail texture too. It makes a history-sized target, records each layer's
 * occupancy with the effect's own occupancy pass, and checks layer 0 against markedTiles before
 * returning. Each floor draw then binds its target and a BenchPrograms program and draws one
 * triangle.
 */
#include "tools/ffgl-host/bench/floors.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "effects/cloneweave/occupancy_pass.h"
#include "fx/gl/draw_state.h"
#include "fx/gl/gl_procs.h"
#include "tools/hosting/texture_upload.h"

namespace ffgl_host {

namespace {

// Layer 0 of the recorded occupancy (every layer holds the same picture) against
// the marks the effect's passes make of that picture.
bool occupancyAsModelled(const fx::LayeredFrameStore& occupancy, const std::vector<std::uint8_t>& picture, int width,
                         int height) {
  const std::vector<bool> marked = markedTiles(picture, width, height);
  // One byte per tile, read as GL_RED. glReadPixels starts at the bottom row, matching
  // markedTiles' row order.
  std::vector<std::uint8_t> texels(static_cast<std::size_t>(occupancy.width()) * occupancy.height());
  fx::glProcs.glBindFramebuffer(GL_READ_FRAMEBUFFER, occupancy.framebuffers()[0]);
  // Rows of one-byte texels need not fill four bytes (30 tiles wide, for example), so packing
  // drops to 1 and is then set back to 4, the GL default.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, occupancy.width(), occupancy.height(), GL_RED, GL_UNSIGNED_BYTE, texels.data());
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  // A store whose tile count differs from the modelled one fails the check.
  if (texels.size() != marked.size()) return false;
  for (std::size_t i = 0; i < texels.size(); ++i) {
    // Any nonzero red value counts as marked, on both sides.
    if ((texels[i] != 0) != marked[i]) return false;
  }
  return true;
}

}  // namespace

std::unique_ptr<BenchFloors> BenchFloors::create(const BenchPrograms& programs, const CostModel& model,
                                                 const ffgl::FFGLTextureStruct& input,
                                                 const hosting::HostFramebuffer& output,
                                                 const std::vector<std::uint8_t>& layer, std::string& error) {
  // Plain `new`, because the constructor is private.
  std::unique_ptr<BenchFloors> floors(new BenchFloors(programs, model, input, output));
  const int w = model.historyWidth, h = model.historyHeight;
  // An alias, because the loop below names its counter `layer` and hides the parameter.
  const std::vector<std::uint8_t>& pattern = layer;

  glGenTextures(1, &floors->historyArray_);
  glBindTexture(GL_TEXTURE_2D_ARRAY, floors->historyArray_);
  // Storage for every layer is allocated without data, then each layer gets the same picture.
  fx::glProcs.glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_RGBA8, w, h, model.layers, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  for (int layer = 0; layer < model.layers; ++layer) {
    fx::glProcs.glTexSubImage3D(GL_TEXTURE_2D_ARRAY, 0, 0, 0, layer, w, h, 1, GL_RGBA, GL_UNSIGNED_BYTE,
                                pattern.data());
  }
  // The effect's history samples like this: linear, clamped, no mipmaps.
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glBindTexture(GL_TEXTURE_2D_ARRAY, 0);

  const auto uw = static_cast<std::uint32_t>(w), uh = static_cast<std::uint32_t>(h);
  // The trail texture holds the same picture, so the final floor reads what a trail would hold. A
  // failed creation leaves 0, which is reported below.
  floors->trailTexture_ = hosting::createRgba8Texture(uw, uh, GL_LINEAR);
  if (floors->trailTexture_ != 0) hosting::uploadTexels(floors->trailTexture_, 0, 0, uw, uh, pattern.data());
  floors->targetTexture_ = hosting::createRgba8Texture(uw, uh, GL_LINEAR);
  fx::glProcs.glGenFramebuffers(1, &floors->targetFramebuffer_);
  fx::glProcs.glBindFramebuffer(GL_FRAMEBUFFER, floors->targetFramebuffer_);
  fx::glProcs.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, floors->targetTexture_, 0);
  // Read now but checked only at the end, after the occupancy has been recorded.
  const GLenum status = fx::glProcs.glCheckFramebufferStatus(GL_FRAMEBUFFER);
  // One R8 layer per history layer, sized in occupancy tiles.
  floors->occupancy_.ensure(cloneweave::occupancyTiles(w), cloneweave::occupancyTiles(h), model.layers, GL_R8);
  cloneweave::OccupancyPass occupancyPass;
  fx::DrawState drawState;
  bool recorded = occupancyPass.build() && drawState.createObjects() && floors->occupancy_.texture() != 0;
  // Drawn outside a frame, so no beginFrame binds the vertex array: without one a
  // core context draws nothing, and every tile would read as empty.
  if (recorded) fx::glProcs.glBindVertexArray(drawState.vertexArray());
  // Stops at the first layer that fails to record.
  for (int l = 0; recorded && l < model.layers; ++l) {
    recorded = occupancyPass.record(drawState, floors->historyArray_, floors->occupancy_, l);
  }
  // The trail replica culls by this occupancy: one unlike the effect's would time
  // a trail pass the effect never draws.
  const bool asModelled = recorded && occupancyAsModelled(floors->occupancy_, pattern, w, h);
  // The local pass and draw state served only the recording and are released before any return.
  occupancyPass.release();
  drawState.releaseObjects();
  // Recording changed the framebuffer binding, so the host's output is bound again.
  output.bind();
  // Errors are checked in order: recording, then the match with the model, then texture and
  // framebuffer creation. Each return drops `floors`, and the destructor deletes what was made.
  if (!recorded) {
    error = "cannot record the history's occupancy";
    return nullptr;
  }
  if (!asModelled) {
    error = "the history's occupancy as drawn differs from the tiles the effect marks";
    return nullptr;
  }
  if (floors->historyArray_ == 0 || floors->trailTexture_ == 0 || status != GL_FRAMEBUFFER_COMPLETE) {
    error = "cannot make the baselines' textures at " + std::to_string(w) + "x" + std::to_string(h);
    return nullptr;
  }
  return floors;
}

// The used part of the input texture: a 1280-wide image in 2048 hardware texels gives maxU 0.625.
// A hardware size of zero falls back to 1.
BenchFloors::BenchFloors(const BenchPrograms& programs, const CostModel& model, const ffgl::FFGLTextureStruct& input,
                         const hosting::HostFramebuffer& output)
    : programs_(programs),
      model_(model),
      input_(input.Handle),
      maxU_(input.HardwareWidth ? static_cast<float>(input.Width) / static_cast<float>(input.HardwareWidth) : 1.0f),
      maxV_(input.HardwareHeight ? static_cast<float>(input.Height) / static_cast<float>(input.HardwareHeight) : 1.0f),
      output_(output) {}

// GL ignores deletes of name 0, so a partly made object also tears down.
BenchFloors::~BenchFloors() {
  fx::glProcs.glDeleteFramebuffers(1, &targetFramebuffer_);
  glDeleteTextures(1, &targetTexture_);
  glDeleteTextures(1, &trailTexture_);
  glDeleteTextures(1, &historyArray_);
  occupancy_.release();
}

// The viewport is set to history size, which may differ from the output's.
void BenchFloors::bindHistoryTarget() const {
  fx::glProcs.glBindFramebuffer(GL_FRAMEBUFFER, targetFramebuffer_);
  glViewport(0, 0, model_.historyWidth, model_.historyHeight);
}

void BenchFloors::bindTexture(GLenum unit, GLenum target, GLuint texture) const {
  fx::glProcs.glActiveTexture(GL_TEXTURE0 + unit);
  glBindTexture(target, texture);
}

// Samples the input up to maxU/maxV into whatever target is bound, with three vertices for a
// fullscreen triangle.
void BenchFloors::drawInput() const {
  const BenchPrograms::Copy& copy = programs_.copy();
  fx::glProcs.glUseProgram(copy.program);
  bindTexture(0, GL_TEXTURE_2D, input_);
  fx::glProcs.glUniform1i(copy.in, 0);
  fx::glProcs.glUniform2f(copy.maxUV, maxU_, maxV_);
  fx::glProcs.glBindVertexArray(programs_.vertexArray());
  glDrawArrays(GL_TRIANGLES, 0, 3);
}

void BenchFloors::drawCopy() const {
  output_.bind();
  drawInput();
}

void BenchFloors::drawCaptureFloor() const {
  bindHistoryTarget();
  drawInput();
}

void BenchFloors::drawTrailFloor() const {
  bindHistoryTarget();
  const BenchPrograms::TrailFloor& floor = programs_.trailFloor();
  // The model's average reads per fragment are split into whole reads plus a fraction given as
  // history rows: for 3.25 reads at a history height of 540, reads is 3 and extraRows is 135.
  const double reads = model_.trail.readsPerFragment;
  const double whole = std::floor(reads);
  fx::glProcs.glUseProgram(floor.program);
  bindTexture(0, GL_TEXTURE_2D_ARRAY, historyArray_);
  fx::glProcs.glUniform1i(floor.hist, 0);
  fx::glProcs.glUniform1i(floor.reads, static_cast<GLint>(whole));
  fx::glProcs.glUniform1f(floor.extraRows, static_cast<float>((reads - whole) * model_.historyHeight));
  // Reads per layer follow the copy that reads most.
  fx::glProcs.glUniform1i(floor.readsPerLayer, model_.readsPerBlurredCopy);
  fx::glProcs.glUniform2f(floor.texel, 1.0f / static_cast<float>(model_.historyWidth),
                          1.0f / static_cast<float>(model_.historyHeight));
  fx::glProcs.glBindVertexArray(programs_.vertexArray());
  glDrawArrays(GL_TRIANGLES, 0, 3);
}

void BenchFloors::drawFinalFloor() const {
  output_.bind();
  const BenchPrograms::FinalFloor& floor = programs_.finalFloor();
  fx::glProcs.glUseProgram(floor.program);
  bindTexture(0, GL_TEXTURE_2D, input_);
  bindTexture(1, GL_TEXTURE_2D, trailTexture_);
  fx::glProcs.glUniform1i(floor.in, 0);
  fx::glProcs.glUniform1i(floor.trail, 1);
  fx::glProcs.glUniform2f(floor.maxUV, maxU_, maxV_);
  fx::glProcs.glBindVertexArray(programs_.vertexArray());
  glDrawArrays(GL_TRIANGLES, 0, 3);
  // Unbinds the trail texture and makes unit 0 active again, as drawFinal does.
  bindTexture(1, GL_TEXTURE_2D, 0);
  fx::glProcs.glActiveTexture(GL_TEXTURE0);
}

}  // namespace ffgl_host
