/*
 * Estimates what one frame of the effect costs, as fragments shaded and texture reads per
 * fragment, using the effect's own sizing, capture schedule, frame values and copy tables.
 * settingsFromParameters turns the plugin's clamped parameter values into settings, and
 * modelFrameCost then replays the capture schedule over the warm-up and timed frames, keeping each
 * timed frame's layout and averaging the pass costs. modelCulledTrail has to run after
 * modelFrameCost, because it reads those layouts and the trail's fragment count and fills only
 * trailCulled. Coverage is sampled on a fixed grid, not per pixel.
 */
#include "tools/ffgl-host/bench/cost_model.h"

#include <algorithm>
#include <cmath>

#include "effects/cloneweave/capture_schedule.h"
#include "effects/cloneweave/copy_layout.h"
#include "effects/cloneweave/history_sizing.h"
#include "effects/cloneweave/occupancy_pass.h"

namespace ffgl_host {

namespace {

// Trail fragments are counted on a grid of this many points across the frame; finer
// grids move the reads per fragment by well under one percent.
constexpr int kGridColumns = 192;
// 192 x 108 gives 20736 sample points, the denominator of every fraction below.
constexpr int kGridRows = 108;
constexpr int kGlowOutlineLook = 7;
constexpr int kTapsPerBlur = 4;
constexpr int kTapsPerOutline = 4;

struct Point {
  float x, y;
};

// The trail shader's inverse transform from an output coordinate into copy k's
// frame, in the same float steps.
Point copySourceCoord(const cloneweave::FrameValues& frame, const cloneweave::CopyTable& table, int k, Point uv) {
  // The copy's offset and the pivot come off first, so rotation and scale act about the pivot, in
  // the same order as the shader.
  Point p{uv.x - table.offset[2 * k] - frame.pivot[0], uv.y - table.offset[2 * k + 1] - frame.pivot[1]};
  // x is stretched by the aspect before rotating so the rotation is round on a non-square frame,
  // then unstretched after.
  p.x *= frame.aspect;
  const float c = std::cos(-table.rotation[k]);
  const float s = std::sin(-table.rotation[k]);
  p = Point{c * p.x - s * p.y, s * p.x + c * p.y};
  p.x /= frame.aspect;
  // The scale is floored at 0.05 so a copy scaled to zero cannot divide by zero; this matches the
  // clamp the shader applies.
  const float scale = std::max(table.scale[k], 0.05f);
  return Point{p.x / scale + frame.pivot[0], p.y / scale + frame.pivot[1]};
}

// Fraction of output sample points whose source point for copy k falls inside the copy's frame,
// that is, where the copy can show at all.
double coveredFraction(const cloneweave::FrameValues& frame, const cloneweave::CopyTable& table, int k) {
  int covered = 0;
  for (int row = 0; row < kGridRows; ++row) {
    for (int column = 0; column < kGridColumns; ++column) {
      const Point uv{(static_cast<float>(column) + 0.5f) / kGridColumns, (static_cast<float>(row) + 0.5f) / kGridRows};
      const Point p = copySourceCoord(frame, table, k, uv);
      // The edges 0 and 1 count as inside, so a copy that exactly fills the frame gives 1.0.
      if (!(p.x < 0.0f || p.y < 0.0f || p.x > 1.0f || p.y > 1.0f)) ++covered;
    }
  }
  return static_cast<double>(covered) / (kGridColumns * kGridRows);
}

int readsOfCopy(const cloneweave::FrameValues& frame, int k, int drawnCopies) {
  // Older copies (higher k) get a larger age, always below 1: with 3 drawn copies, k=0 gives 0.25
  // and k=2 gives 0.75.
  const float age = static_cast<float>(k + 1) / static_cast<float>(drawnCopies + 1);
  int reads = 1;
  // The blur taps count only once blur times age times 6 passes 0.3. For example, blur 0.5 at age
  // 0.25 gives 0.75, so that copy reads 1 + 4 = 5 texels.
  if (frame.blur * age * 6.0f > 0.3f) reads += kTapsPerBlur;
  if (frame.look == kGlowOutlineLook) reads += kTapsPerOutline;
  return reads;
}

// Linear search by display name. A name that is missing, or whose index falls outside values,
// yields the caller's default, so a renamed parameter silently keeps its default.
float valueNamed(const std::vector<hosting::ParameterInfo>& parameters, const std::vector<float>& values,
                 const char* name, float fallback) {
  for (const hosting::ParameterInfo& parameter : parameters) {
    if (parameter.name == name && parameter.index < values.size()) return values[parameter.index];
  }
  return fallback;
}

}  // namespace

std::uint64_t CostModel::occupancyBytes() const {
  const std::uint64_t tiles =
      std::uint64_t(cloneweave::occupancyTiles(historyWidth)) * cloneweave::occupancyTiles(historyHeight);
  // Counts a history of the given size in tiles and multiplies by the layer count plus five.
  return tiles * (layers + 1 + 4);
}

// Any texel with alpha above 0 in the tile or one of its eight neighbours.
std::vector<bool> markedTiles(const std::vector<std::uint8_t>& layer, int width, int height) {
  const int tilesX = cloneweave::occupancyTiles(width), tilesY = cloneweave::occupancyTiles(height);
  std::vector<bool> covered(static_cast<std::size_t>(tilesX) * tilesY, false);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (layer[(static_cast<std::size_t>(y) * width + x) * 4 + 3] == 0) continue;
      covered[static_cast<std::size_t>(y / cloneweave::kOccupancyTile) * tilesX + x / cloneweave::kOccupancyTile] =
          true;
    }
  }
  // The growing step reads only covered, never marked, so a tile marked this pass does not spread
  // any further.
  std::vector<bool> marked(covered.size(), false);
  for (int ty = 0; ty < tilesY; ++ty) {
    for (int tx = 0; tx < tilesX; ++tx) {
      bool any = false;
      for (int j = std::max(ty - 1, 0); j <= std::min(ty + 1, tilesY - 1); ++j) {
        for (int i = std::max(tx - 1, 0); i <= std::min(tx + 1, tilesX - 1); ++i) {
          any = any || covered[static_cast<std::size_t>(j) * tilesX + i];
        }
      }
      marked[static_cast<std::size_t>(ty) * tilesX + tx] = any;
    }
  }
  return marked;
}

// Repeats the trail estimate but counts only sample points whose source texel lies in a marked
// tile, standing in for a trail pass that skips empty tiles.
void modelCulledTrail(CostModel& model, const std::vector<std::uint8_t>& layer) {
  const int width = model.historyWidth, height = model.historyHeight;
  const int tilesX = cloneweave::occupancyTiles(width), tilesY = cloneweave::occupancyTiles(height);
  const std::vector<bool> marked = markedTiles(layer, width, height);
  double reads = 0.0;
  for (const FrameLayout& layout : model.layouts) {
    for (int k = 0; k < layout.drawnCopies; ++k) {
      const int copyReads = readsOfCopy(layout.values, k, layout.drawnCopies);
      int occupied = 0;
      for (int row = 0; row < kGridRows; ++row) {
        for (int column = 0; column < kGridColumns; ++column) {
          const Point uv{(static_cast<float>(column) + 0.5f) / kGridColumns,
                         (static_cast<float>(row) + 0.5f) / kGridRows};
          const Point p = copySourceCoord(layout.values, layout.table, k, uv);
          if (p.x < 0.0f || p.y < 0.0f || p.x > 1.0f || p.y > 1.0f) continue;
          // p.x of exactly 1.0 maps to texel x = width, one tile past the end, so the index is
          // clamped to the last tile.
          const int tx = std::min(static_cast<int>(p.x * width) / cloneweave::kOccupancyTile, tilesX - 1);
          const int ty = std::min(static_cast<int>(p.y * height) / cloneweave::kOccupancyTile, tilesY - 1);
          if (marked[static_cast<std::size_t>(ty) * tilesX + tx]) ++occupied;
        }
      }
      // Each copy adds its reads weighted by the fraction of the grid it touches in occupied
      // tiles: 5 reads over half the grid adds 2.5.
      reads += static_cast<double>(occupied * copyReads) / (kGridColumns * kGridRows);
    }
  }
  // Plus the copy mask's texel, once per fragment.
  model.trailCulled = PassCost{model.trail.fragments, 1.0 + reads / std::max<std::size_t>(model.layouts.size(), 1)};
}

// Each field keeps EffectSettings' own default when its parameter is not found.
EffectSettings settingsFromParameters(const std::vector<hosting::ParameterInfo>& parameters,
                                      const std::vector<float>& values) {
  EffectSettings s;
  s.quality = valueNamed(parameters, values, "Quality", s.quality);
  s.copies = valueNamed(parameters, values, "Copies", s.copies);
  s.delay = valueNamed(parameters, values, "Delay", s.delay);
  s.capture = valueNamed(parameters, values, "Capture", s.capture);
  s.direction = valueNamed(parameters, values, "Direction", s.direction);
  s.spacing = valueNamed(parameters, values, "Spacing", s.spacing);
  s.scaleStep = valueNamed(parameters, values, "Scale Step", s.scaleStep);
  s.fade = valueNamed(parameters, values, "Fade", s.fade);
  s.floatAmount = valueNamed(parameters, values, "Float", s.floatAmount);
  s.look = valueNamed(parameters, values, "Look", s.look);
  s.blurOlder = valueNamed(parameters, values, "Blur Older", s.blurOlder);
  s.order = valueNamed(parameters, values, "Order", s.order);
  // Colour parameters take three slots in the table, red first, named as the colour;
  // the background's green and blue carry its name cut to fit 16 characters.
  const char* const tintNames[3] = {"Tint Color", "Tint Color_green", "Tint Color_blue"};
  const char* const backgroundNames[3] = {"Background Color", "Background_green", "Background_blue"};
  for (int c = 0; c < 3; ++c) {
    s.tint[c] = valueNamed(parameters, values, tintNames[c], s.tint[c]);
    s.backgroundColor[c] = valueNamed(parameters, values, backgroundNames[c], s.backgroundColor[c]);
  }
  s.subjectKey = valueNamed(parameters, values, "Subject Key", s.subjectKey);
  s.keyThreshold = valueNamed(parameters, values, "Key Threshold", s.keyThreshold);
  s.keySoftness = valueNamed(parameters, values, "Key Softness", s.keySoftness);
  s.background = valueNamed(parameters, values, "Background", s.background);
  s.frontCopy = valueNamed(parameters, values, "Front Copy", s.frontCopy);
  s.mix = valueNamed(parameters, values, "Mix", s.mix);
  return s;
}

// Runs warmupFrames + frames steps of frameStep seconds. Only the timed frames add to the counts
// and layouts, so layouts ends with exactly `frames` entries, indexed by timed frame.
CostModel modelFrameCost(const EffectSettings& settings, std::uint32_t width, std::uint32_t height, float frameStep,
                         int warmupFrames, int frames) {
  cloneweave::SizingInputs sizingInputs;
  sizingInputs.quality = settings.quality;
  sizingInputs.outputWidth = width;
  sizingInputs.outputHeight = height;
  sizingInputs.copies = settings.copies;
  sizingInputs.delay = settings.delay;
  sizingInputs.capture = settings.capture;
  const cloneweave::HistorySizing sizing = cloneweave::computeHistorySizing(sizingInputs);

  CostModel model;
  model.outputWidth = width;
  model.outputHeight = height;
  model.historyWidth = sizing.width;
  model.historyHeight = sizing.height;
  // The ring size used for every advance and copy table below.
  model.layers = sizing.requiredCapacity;  // a fresh instance allocates exactly this
  const double historyPixels = static_cast<double>(sizing.width) * sizing.height;

  cloneweave::CaptureState captureState;
  cloneweave::RingPosition ring;
  float effectTime = 0.0f;
  int captures = 0;
  double trailReads = 0.0;
  for (int frame = 0; frame < warmupFrames + frames; ++frame) {
    // Time is advanced before the frame is evaluated, so the first frame sees frameStep rather
    // than 0.
    effectTime += frameStep;
    cloneweave::CaptureFrame captureFrame;
    captureFrame.deltaTime = frameStep;
    // The decision sees how full the ring was before this frame. The ring advances during warm-up
    // too, so the timed frames start with the history warm-up left behind.
    const bool captured = cloneweave::decideCapture(sizing.captureMode, captureFrame, ring.count, false, captureState);
    if (captured) ring = cloneweave::advanceRing(ring, model.layers);
    if (frame < warmupFrames) continue;
    if (captured) ++captures;

    cloneweave::FrameValueInputs valueInputs;
    valueInputs.direction = settings.direction;
    valueInputs.spacing = settings.spacing;
    valueInputs.fade = settings.fade;
    valueInputs.floatAmount = settings.floatAmount;
    valueInputs.look = settings.look;
    valueInputs.tint = settings.tint;
    valueInputs.blurOlder = settings.blurOlder;
    valueInputs.order = settings.order;
    valueInputs.outputWidth = width;
    valueInputs.outputHeight = height;
    valueInputs.historyWidth = sizing.width;
    valueInputs.historyHeight = sizing.height;
    valueInputs.time = effectTime;
    const cloneweave::FrameValues values = cloneweave::computeFrameValues(valueInputs);
    cloneweave::CopyInputs copyInputs;
    copyInputs.copyCount = sizing.copyCount;
    copyInputs.copyStride = cloneweave::copyStrideForLayers(sizing, model.layers);
    copyInputs.scaleStep = settings.scaleStep;
    copyInputs.ring = ring;
    copyInputs.layers = model.layers;
    const cloneweave::CopyTable table = cloneweave::computeCopyTable(values, copyInputs);

    const int drawn = cloneweave::drawnCopyCount(sizing.copyCount, ring.count);
    // Overwritten each frame, so it ends holding the last timed frame's count.
    model.drawnCopies = drawn;
    model.layouts.push_back(FrameLayout{values, table, drawn});
    for (int k = 0; k < drawn; ++k) {
      const int reads = readsOfCopy(values, k, drawn);
      model.readsPerBlurredCopy = std::max(model.readsPerBlurredCopy, reads);
      // Reads are weighted by how much of the output each copy covers. The trail cost therefore
      // comes out per history pixel, even though it is sampled in output space.
      trailReads += coveredFraction(values, table, k) * reads;
    }
  }
  // max(…, 1) keeps the averages finite when there are no timed frames. For example, 20 captures
  // over 20 frames gives 1 capture per frame.
  const double measured = std::max(frames, 1);
  model.capturesPerFrame = captures / measured;
  model.capture = PassCost{historyPixels * model.capturesPerFrame, 1.0};
  model.trail = PassCost{historyPixels, trailReads / measured};
  // The final pass shades each output pixel once with two reads.
  model.final = PassCost{model.outputPixels(), 2.0};
  return model;
}

}  // namespace ffgl_host
