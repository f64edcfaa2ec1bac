// The built-in performer as a source of frames: frame n is the dance n / fps
// seconds in. It never runs out; the render decides how many frames to take.
#pragma once

#include "tools/ffgl-host/shared/frame_source.h"
#include "tools/ffgl-host/shared/performer/performer.h"

namespace ffgl_host {

class PerformerSource final : public FrameSource {
 public:
  PerformerSource(std::uint32_t width, std::uint32_t height, double framesPerSecond, PerformerBackdrop backdrop)
      : width_(width), height_(height), framesPerSecond_(framesPerSecond), backdrop_(backdrop) {}

  bool next(hosting::Image& picture) override;
  std::uint32_t expectedFrames() const override { return 0; }
  bool finish() override { return true; }

 private:
  std::uint32_t width_, height_;
  double framesPerSecond_;
  PerformerBackdrop backdrop_;
  std::uint32_t frame_ = 0;
};

}  // namespace ffgl_host
