// What a frame of the effect asks of any GPU, worked out on the CPU from the same
// sizing, capture schedule and copy table the effect uses: fragments shaded and
// texture reads per pass, and the memory the history holds. Timings differ from
// one GPU to the next; these counts do not.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "effects/cloneweave/copy_layout.h"
#include "tools/hosting/plugin_metadata.h"

namespace ffgl_host {

// The parameter values that decide the cost, as the plugin holds them.
struct EffectSettings {
  float quality = 1.0f;
  float copies = 12.0f;
  float delay = 0.067f;
  float capture = 0.0f;
  float direction = 0.0f;
  float spacing = 0.06f;
  float scaleStep = 0.0f;
  float fade = 0.08f;
  float floatAmount = 0.0f;
  float look = 0.0f;
  float blurOlder = 0.0f;
  float order = 0.0f;
  std::array<float, 3> tint{1.0f, 0.35f, 0.75f};
  float subjectKey = 0.0f;
  float keyThreshold = 0.25f;
  float keySoftness = 0.08f;
  float background = 0.0f;
  std::array<float, 3> backgroundColor{0.55f, 0.04f, 0.05f};
  float frontCopy = 0.0f;
  float mix = 1.0f;
};

// Picks the settings out of a parameter table and the values read back from an
// instance (one per parameter, in table order); parameters it does not find keep
// their defaults above.
EffectSettings settingsFromParameters(const std::vector<hosting::ParameterInfo>& parameters,
                                      const std::vector<float>& values);

struct PassCost {
  double fragments = 0.0;         // shaded per frame, averaged over the measured frames
  double readsPerFragment = 0.0;  // texture reads, averaged over the fragments shaded
};

// What the effect sends the trail pass in one frame.
struct FrameLayout {
  cloneweave::FrameValues values;
  cloneweave::CopyTable table;
  int drawnCopies = 0;
};

struct CostModel {
  std::uint32_t outputWidth = 0;
  std::uint32_t outputHeight = 0;
  int historyWidth = 0;
  int historyHeight = 0;
  int layers = 0;
  int drawnCopies = 0;
  int readsPerBlurredCopy = 1;  // the reads of the copy that reads most: 1, +4 blur, +4 outline
  double capturesPerFrame = 0.0;
  PassCost capture;
  PassCost trail;        // reading every covering copy (the full-read floor)
  PassCost trailCulled;  // skipping copies whose source tile is empty, the copy mask's read included
  PassCost final;
  std::vector<FrameLayout> layouts;  // one per measured frame

  double outputPixels() const { return static_cast<double>(outputWidth) * outputHeight; }
  std::uint64_t historyBytes() const { return std::uint64_t(historyWidth) * historyHeight * layers * 4; }
  std::uint64_t trailBytes() const { return std::uint64_t(historyWidth) * historyHeight * 4; }
  // One byte per tile of 8 x 8 history texels per layer, plus one layer's worth of
  // scratch and four bytes per tile for the copy mask.
  std::uint64_t occupancyBytes() const;
  double fragmentsPerOutputPixel(const PassCost& pass) const { return pass.fragments / outputPixels(); }
  double readsPerOutputPixel(const PassCost& pass) const {
    return pass.fragments * pass.readsPerFragment / outputPixels();
  }
  double totalReadsPerOutputPixel() const {
    return readsPerOutputPixel(capture) + readsPerOutputPixel(trail) + readsPerOutputPixel(final);
  }
};

// The cost of frames warmupFrames .. warmupFrames + frames - 1 of a fresh instance
// at width x height whose frame step is always frameStep seconds (ORVAN_FIXED_DT).
// Reads of the outline look are counted wherever a copy covers the fragment, which
// is exact for an opaque subject key and an upper bound otherwise.
// Fills `trailCulled` for history layers that all hold `layer` (RGBA8, history
// size): per fragment, the copy mask's texel, and the reads of each copy whose
// source point lies in a marked tile (tiles marked as the effect marks them). The
// mask is drawn per tile of 8 x 8 fragments and may keep a copy at a few more
// fragments than this counts; its own pass, at 1/64 of the fragments, is left out.
// The occupancy passes run at capture, at 1/64 of the history texels each.
void modelCulledTrail(CostModel& model, const std::vector<std::uint8_t>& layer);

// The occupancy tiles of a history layer (RGBA8, `width` x `height`) marked as the
// effect's occupancy passes mark them, row by row from the bottom.
std::vector<bool> markedTiles(const std::vector<std::uint8_t>& layer, int width, int height);

CostModel modelFrameCost(const EffectSettings& settings, std::uint32_t width, std::uint32_t height, float frameStep,
                         int warmupFrames, int frames);

}  // namespace ffgl_host
