/*
 * The effect's parameters, GL set-up and per-frame drawing. Each frame, RenderEffect sizes the
 * history ring and trail target and applies any Freeze toggle. It then lets decideCapture choose
 * whether the input is keyed into the ring's next layer, and turns the parameters into frame
 * values and a copy table. Next the delayed copies are drawn into trailTarget, optionally culled
 * by the copy mask built from the occupancy pass. Last, the final pass samples the input and
 * trailTarget and writes to the host framebuffer. The order matters: capture before the trail,
 * because the table's ring position is read after it, and the trail before the final pass, which
 * samples it. captureState, effectTime and frozen live outside the GL objects; ReleaseEffectGL
 * releases every GL object and clears a freeze.
 */
#include "effects/cloneweave/cloneweave.h"

#include "effects/cloneweave/capture_source.h"
#include "effects/cloneweave/copy_layout.h"
#include "effects/cloneweave/history_sizing.h"
#include "effects/cloneweave/trail_source.h"
#include "effects/cloneweave/trail_tiles.vert.glsl.h"
#include "fx/gl/gl_procs.h"
#include "fx/gl/uniforms.h"

namespace cloneweave {

// Each Add call returns an index into paramValues; option values are stored as floats and read
// back through optionIndex, which rounds to the nearest choice.
Cloneweave::Cloneweave() : fx::FxPlugin(fx::EffectDescriptor{"Orvan Cloneweave", "orvan-cloneweave", "1.0.0"}) {
  lookId = AddOptionParam("Look",
                          {"Original", "Heat Map", "Ghost Fade", "Neon Rainbow", "Mono", "Cyber Blue", "Red Shadows",
                           "Glow Outline", "Black Silhouettes", "Dream Smear"},
                          0, "Look");
  // A colour parameter fills three consecutive value slots; RenderEffect and drawFinal read them
  // as id, id + 1 and id + 2.
  tintColorId = AddColorParam("Tint Color", 1.0f, 0.35f, 0.75f, "Look");
  frontCopyId = AddOptionParam("Front Copy", {"Live Picture", "Styled Like Clones", "Hidden"}, 0, "Look");
  backgroundId = AddOptionParam(
      "Background", {"Input Background", "Black", "Transparent", "Heat Gradient", "Custom Color", "Full Input Picture"},
      0, "Look");
  backgroundColorId = AddColorParam("Background Color", 0.55f, 0.04f, 0.05f, "Look");
  directionId = AddOptionParam(
      "Direction", {"Right", "Left", "Up", "Down", "Diagonal", "Depth", "Fan", "Wave", "Circle", "Both Sides"}, 0,
      "Clones");
  copiesId = AddFloatParam("Copies", 12.0f, 2.0f, 32.0f, "Clones");
  delayId = AddFloatParam("Delay", 0.067f, 0.033f, 0.5f, "Clones");
  spacingId = AddFloatParam("Spacing", 0.06f, 0.0f, 0.4f, "Clones");
  scaleStepId = AddFloatParam("Scale Step", 0.0f, -0.08f, 0.08f, "Clones");
  fadeId = AddFloatParam("Fade", 0.08f, 0.0f, 1.0f, "Clones");
  floatId = AddFloatParam("Float", 0.0f, 0.0f, 1.0f, "Clones");
  blurOlderId = AddFloatParam("Blur Older", 0.0f, 0.0f, 1.0f, "Clones");
  orderId = AddOptionParam("Order", {"Newest In Front", "Oldest In Front"}, 0, "Clones");
  captureId = AddOptionParam("Capture", {"Continuous", "On Every Beat", "On Half Beat", "On Every Bar"}, 0, "Clones");
  // An event, not a stored value: stepFreeze consumes it each frame and toggles `frozen`.
  freezeId = AddEventParam("Freeze", "Clones");
  subjectKeyId = AddOptionParam(
      "Subject Key",
      {"Input Alpha (keyed)", "Bright Subject", "Dark Subject", "Green Screen", "Blue Screen", "Whole Picture"}, 0,
      "Key");
  keyThresholdId = AddFloatParam("Key Threshold", 0.25f, 0.0f, 1.0f, "Key");
  keySoftnessId = AddFloatParam("Key Softness", 0.08f, 0.0f, 0.5f, "Key");
  // Quality starts at index 1, "Balanced".
  qualityId = AddOptionParam("Quality", {"Performance", "Balanced", "High"}, 1, "Output");
  mixId = AddFloatParam("Mix", 1.0f, 0.0f, 1.0f, "Output");
  FinishParams();
}

namespace {

// One name per final variant, in "Front Copy" order, for a timer of the draws.
constexpr const char* kFinalDrawLabels[kFinalVariants] = {"final (live front)", "final (styled front)",
                                                          "final (hidden front)"};

// The texture units the passes sample never change, so the sampler uniforms are set
// once per build instead of every frame. Puts the host's program back.
void assignSamplerUnits(const std::array<fx::ShaderProgram, kCapturePrograms>& captures,
                        const std::array<CaptureUniforms, kCapturePrograms>& captureUniforms,
                        const std::array<fx::ShaderProgram, kTrailPrograms>& trails,
                        const std::array<TrailUniforms, kTrailPrograms>& trailUniforms,
                        const std::array<fx::ShaderProgram, kFinalPrograms>& finals,
                        const std::array<FinalUniforms, kFinalPrograms>& finalUniforms) {
  GLint hostProgram = 0;
  glGetIntegerv(GL_CURRENT_PROGRAM, &hostProgram);
  // Unit 0 is the input for capture and final and the history array for trail; unit 1 is the copy
  // mask for trail and the trail texture for final. These match the bindTexture calls in capture,
  // drawTrail and drawFinal.
  for (std::size_t i = 0; i < captures.size(); ++i) {
    captures[i].use();
    fx::setUniform(captureUniforms[i].in, 0);
  }
  for (std::size_t i = 0; i < trails.size(); ++i) {
    trails[i].use();
    fx::setUniform(trailUniforms[i].hist, 0);
    fx::setUniform(trailUniforms[i].copyMask, 1);
  }
  for (std::size_t i = 0; i < finals.size(); ++i) {
    finals[i].use();
    fx::setUniform(finalUniforms[i].in, 0);
    fx::setUniform(finalUniforms[i].trail, 1);
  }
  fx::glProcs.glUseProgram(static_cast<GLuint>(hostProgram));
}

// Once after a build, with the pass's own target and textures bound (a driver keys
// its compiled code on those), each of a pass's programs draws the target's corner
// texel, so that a driver compiling lazily does it now rather than at a switch of
// options mid-show. The pass drawn next writes that texel again; a trail program
// draws no copy then, its uniforms still their defaults.
template <std::size_t kPrograms>
void warmUpOnce(bool& pending, const std::array<fx::ShaderProgram, kPrograms>& programs, fx::DrawState& drawState,
                const char* label, GLsizei width, GLsizei height) {
  if (!pending) return;
  // A 1x1 viewport confines every warm-up draw to the corner texel.
  glViewport(0, 0, 1, 1);
  for (const fx::ShaderProgram& program : programs) {
    program.use();
    drawState.drawFullscreenTriangle(label);
  }
  // The caller's real draw relies on the full viewport being restored. Clearing `pending` makes
  // every later frame return at the first line.
  glViewport(0, 0, width, height);
  pending = false;
}

}  // namespace

// Any build that fails returns false at once; programs built earlier in this call are not released
// here.
bool Cloneweave::InitEffectGL() {
  for (std::size_t i = 0; i < capturePrograms.size(); ++i) {
    const std::string captureText = captureProgramSource(static_cast<int>(i));
    if (!capturePrograms[i].build(captureText.c_str(), "cloneweave_capture")) return false;
    // Each program keeps its own locations, indexed in step with the program arrays.
    captureUniforms[i].locate(capturePrograms[i]);
  }
  for (std::size_t i = 0; i < trailPrograms.size(); ++i) {
    const std::string trailText = effectTrailSource(static_cast<int>(i));
    if (!trailPrograms[i].build(trailText.c_str(), "cloneweave_trail", trailTilesVertexSource)) return false;
    trailUniforms[i].locate(trailPrograms[i]);
  }
  for (std::size_t i = 0; i < finalPrograms.size(); ++i) {
    const std::string finalText = finalProgramSource(static_cast<int>(i));
    if (!finalPrograms[i].build(finalText.c_str(), "cloneweave_final")) return false;
    finalUniforms[i].locate(finalPrograms[i]);
  }
  captureWarmUpPending = true;
  trailWarmUpPending = true;
  finalWarmUpPending = true;
  // Pre-filled with 1s so the comparison below reads defined values even if the query writes
  // nothing.
  GLfloat pointSizes[2] = {1.0f, 1.0f};
  glGetFloatv(GL_POINT_SIZE_RANGE, pointSizes);
  // The second value is the largest point side this GL draws. drawTrail uses tile points only when
  // it reaches kTrailPointSide.
  trailAsPoints = pointSizes[1] >= kTrailPointSide;
  if (!occupancyPass.build() || !copyMask.build()) return false;
  // Called last, once every program exists, since it binds each one in turn.
  assignSamplerUnits(capturePrograms, captureUniforms, trailPrograms, trailUniforms, finalPrograms, finalUniforms);
  return true;
}

// history and trailTarget are released too, so the next sizeHistory starts from a store with no
// texture. captureState and effectTime are kept.
void Cloneweave::ReleaseEffectGL() {
  for (fx::ShaderProgram& program : capturePrograms) program.release();
  for (fx::ShaderProgram& program : trailPrograms) program.release();
  for (fx::ShaderProgram& program : finalPrograms) program.release();
  occupancyPass.release();
  copyMask.release();
  history.release();
  trailTarget.release();
  // A freeze does not outlast the GL objects. freezeLabelPending makes the next stepFreeze put the
  // plain "Freeze" label back.
  if (frozen) {
    frozen = false;
    freezeLabelPending = true;
  }
}

void Cloneweave::RenderEffect(const fx::FrameContext& frame) {
  SizingInputs sizingInputs;
  sizingInputs.quality = value(qualityId);
  sizingInputs.outputWidth = frame.outputWidth;
  sizingInputs.outputHeight = frame.outputHeight;
  sizingInputs.copies = value(copiesId);
  sizingInputs.delay = value(delayId);
  sizingInputs.capture = value(captureId);
  // Sizing is recomputed every frame, since quality, copies, delay, capture mode and output size
  // can all change between frames.
  const HistorySizing sizing = computeHistorySizing(sizingInputs);
  // Runs before anything reads history, so layers, count and the trail target already match this
  // frame's sizing.
  sizeHistory(sizing);
  // Before decideCapture, so a Freeze pressed this frame already stops this frame's capture.
  stepFreeze();
  // Added before computeFrameValues, so the time the copies move with includes this frame's step.
  effectTime += frame.deltaTime;

  // Checked after sizeHistory, the only place either is made.
  const int layers = history.layers();
  if (layers == 0 || trailTarget.framebuffer() == 0) {
    // Without a history or a trail target there is nothing honest to draw: show the
    // input as it came, and try to make them again next frame.
    drawFinal(frame, FrameValues{}, 0.0f);
    return;
  }

  CaptureFrame captureFrame;
  captureFrame.deltaTime = frame.deltaTime;
  captureFrame.beat = frame.beat;
  captureFrame.beatEdge = frame.beatEdge;
  captureFrame.barEdge = frame.barEdge;
  // history.count() is the count before this capture: with an empty ring decideCapture returns
  // true whatever the mode or freeze.
  if (decideCapture(sizing.captureMode, captureFrame, history.count(), frozen, captureState)) capture(frame);

  FrameValueInputs valueInputs;
  valueInputs.direction = value(directionId);
  valueInputs.spacing = value(spacingId);
  valueInputs.fade = value(fadeId);
  valueInputs.floatAmount = value(floatId);
  valueInputs.look = value(lookId);
  // Tint is a colour parameter, read from its three consecutive slots.
  valueInputs.tint = {value(tintColorId), value(tintColorId + 1), value(tintColorId + 2)};
  valueInputs.blurOlder = value(blurOlderId);
  valueInputs.order = value(orderId);
  valueInputs.outputWidth = frame.outputWidth;
  valueInputs.outputHeight = frame.outputHeight;
  valueInputs.historyWidth = sizing.width;
  valueInputs.historyHeight = sizing.height;
  valueInputs.time = effectTime;
  const FrameValues values = computeFrameValues(valueInputs);

  CopyInputs copyInputs;
  copyInputs.copyCount = sizing.copyCount;
  // The stride comes from the layers the ring actually holds, not from sizing alone.
  copyInputs.copyStride = copyStrideForLayers(sizing, layers);
  copyInputs.scaleStep = value(scaleStepId);
  // Read after any capture above, so copy ages count from the frame just written.
  copyInputs.ring = history.position();
  copyInputs.layers = layers;
  const CopyTable table = computeCopyTable(values, copyInputs);

  // The front copy covers what lies behind it only when it is not hidden, the newest copy is in
  // front, and the key is input alpha or the whole picture.
  const FrontCopy front = frontCopyOf(frame.inputTexture, frame.maxU, frame.maxV, optionIndex(frontCopyId),
                                      values.order, optionIndex(subjectKeyId));
  // Example: with Copies 12, a ring holding 1 frame draws 0 copies, and one holding 2 or more
  // draws 11, because the live front copy is not counted.
  drawTrail(values, table, drawnCopyCount(sizing.copyCount, history.count()), front);
  // Drawn last, because it samples trailTarget, which drawTrail has just filled.
  drawFinal(frame, values, value(mixId));
}

void Cloneweave::sizeHistory(const HistorySizing& sizing) {
  const fx::LayeredFrameStore& store = history.store();
  StoreShape shape;
  // With no texture yet, the shape stays default-constructed, and planRing compares that against
  // the wanted size.
  if (store.texture() != 0) shape = StoreShape{store.width(), store.height(), store.layers()};
  const RingPlan plan = planRing(sizing, shape);
  if (plan.action == RingAction::Grow) {
    history.grow(plan.layers, drawState.hostFramebuffer());
  } else if (plan.action == RingAction::Allocate) {
    history.allocate(plan.width, plan.height, plan.layers);
    // A fresh store holds no frames: refilling the clock past kContinuousCapturePeriod makes the
    // next Continuous decision capture at once.
    captureState.captureClock = 1.0f;
  }
  // Called every frame. The trail target takes the history's size, not the output's.
  trailTarget.ensure(sizing.width, sizing.height, GL_RGBA8, GL_LINEAR, GL_CLAMP_TO_EDGE);
}

void Cloneweave::stepFreeze() {
  // Each consumed event flips the state, so two presses in a row return to where it started.
  if (ConsumeEvent(freezeId)) {
    frozen = !frozen;
    freezeLabelPending = true;
  }
  // The label is set only when the state changed, here or in ReleaseEffectGL, not every frame.
  if (freezeLabelPending) {
    SetParamDisplayName(static_cast<ffgl::FFUInt32>(freezeId), frozen ? "Freeze (ON)" : "Freeze", true);
    freezeLabelPending = false;
  }
}

void Cloneweave::capture(const fx::FrameContext& frame) {
  const fx::LayeredFrameStore& store = history.store();
  // advance moves the ring on and returns the layer to write. That layer becomes the draw target
  // before the input is bound on unit 0.
  store.bindLayer(history.advance());
  drawState.bindTexture(0, frame.inputTexture, GL_TEXTURE_2D);
  // Runs after target and texture are bound, as the warm-up needs. The viewport is restored to the
  // store's size, the same size the capture draw covers.
  warmUpOnce(captureWarmUpPending, capturePrograms, drawState, "capture warm-up", store.width(), store.height());
  const std::size_t program = static_cast<std::size_t>(captureProgramIndex(optionIndex(subjectKeyId)));
  capturePrograms[program].use();
  const CaptureUniforms& u = captureUniforms[program];
  fx::setUniform(u.maxUV, frame.maxU, frame.maxV);
  // Sent to both programs: program 0 serves every key and chooses among them by this value.
  fx::setUniform(u.matte, optionIndex(subjectKeyId));
  fx::setUniform(u.thr, value(keyThresholdId));
  fx::setUniform(u.soft, value(keySoftnessId));
  drawState.drawFullscreenTriangle("capture");
  // After advance, writeIndex is the layer the draw above just filled.
  const int layer = history.position().writeIndex;
  // When a record fails, the occupancy is dropped. This test and drawTrail both check its texture
  // before using it.
  if (history.occupancy().texture() != 0 &&
      !occupancyPass.record(drawState, history.store().texture(), history.occupancy(), layer)) {
    history.dropOccupancy();
  }
}

void Cloneweave::drawTrail(const FrameValues& values, const CopyTable& table, int copies, const FrontCopy& front) {
  const fx::LayeredFrameStore& occupancy = history.occupancy();
  // Culling needs an occupancy texture and a successful mask draw. copyMask.draw binds its own
  // target, so the trail target is bound only after it.
  const bool cull = occupancy.texture() != 0 && copyMask.draw(drawState, occupancy.texture(), occupancy.width(),
                                                              occupancy.height(), values, table, copies, front);
  const GLsizei width = static_cast<GLsizei>(trailTarget.texture().width());
  const GLsizei height = static_cast<GLsizei>(trailTarget.texture().height());
  drawState.bindTarget(trailTarget.framebuffer(), width, height);
  drawState.bindTexture(0, history.store().texture(), GL_TEXTURE_2D_ARRAY);
  // Without culling, unit 1 is unbound, and u.send is told so through `cull`.
  drawState.bindTexture(1, cull ? copyMask.texture() : 0, GL_TEXTURE_2D_ARRAY);
  warmUpOnce(trailWarmUpPending, trailPrograms, drawState, "trail warm-up", width, height);
  // Points need both the mask and a GL that draws points of kTrailPointSide. Otherwise one
  // triangle covers the whole target.
  const bool points = cull && trailAsPoints;
  // Drawn as points, the squares without a copy are left out: they keep this. The
  // one triangle writes every texel itself.
  if (points) drawState.clearToTransparent("trail clear");
  const std::size_t program = static_cast<std::size_t>(trailProgramFor(values, copies));
  trailPrograms[program].use();
  const TrailUniforms& u = trailUniforms[program];
  u.send(values, table, copies, cull);
  // Tells the shader whether it runs per tile point or over the whole target.
  fx::setUniform(u.tiles, points ? 1 : 0);
  if (points) {
    // One point per occupancy tile, each kTrailPointSide across.
    drawState.drawTilePoints(trailPoints(occupancy.width(), occupancy.height()), kTrailPointSide, "trail");
  } else {
    drawState.drawFullscreenTriangle("trail");
  }
}

void Cloneweave::drawFinal(const fx::FrameContext& frame, const FrameValues& values, float mix) {
  const GLsizei width = static_cast<GLsizei>(frame.outputWidth);
  const GLsizei height = static_cast<GLsizei>(frame.outputHeight);
  // The final pass writes at output size into the host's framebuffer, not at history size.
  drawState.bindHostFramebuffer(width, height);
  drawState.bindTexture(0, frame.inputTexture, GL_TEXTURE_2D);
  // The trail texture goes on unit 1 and the input on unit 0, the units assignSamplerUnits fixed
  // for every final program.
  drawState.bindTexture(1, trailTarget.texture().id(), GL_TEXTURE_2D);
  warmUpOnce(finalWarmUpPending, finalPrograms, drawState, "final warm-up", width, height);
  const int program =
      finalProgramFor(optionIndex(frontCopyId), optionIndex(subjectKeyId), optionIndex(backgroundId), values, mix);
  finalPrograms[static_cast<std::size_t>(program)].use();
  const FinalUniforms& u = finalUniforms[static_cast<std::size_t>(program)];
  fx::setUniform(u.maxUV, frame.maxU, frame.maxV);
  fx::setUniform(u.matte, optionIndex(subjectKeyId));
  fx::setUniform(u.thr, value(keyThresholdId));
  fx::setUniform(u.soft, value(keySoftnessId));
  fx::setUniform(u.bg, optionIndex(backgroundId));
  fx::setUniform(u.bgColor, value(backgroundColorId), value(backgroundColorId + 1), value(backgroundColorId + 2));
  fx::setUniform(u.look, values.look);
  fx::setUniform(u.tint, values.tint[0], values.tint[1], values.tint[2]);
  fx::setUniform(u.time, values.time);
  fx::setUniform(u.oldestFront, values.order);
  fx::setUniform(u.glow, values.glow);
  fx::setUniform(u.mix, mix);
  // The labels repeat every kFinalVariants programs. With 3 variants, program 4 is labelled with
  // entry 1, "final (styled front)".
  drawState.drawFullscreenTriangle(kFinalDrawLabels[static_cast<std::size_t>(program % kFinalVariants)]);
}

}  // namespace cloneweave
