// A clip decoded by an ffmpeg child process into frames at the render size and
// rate, premultiplied and bottom row first, as a host uploads them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tools/ffgl-host/render/clip_placement.h"
#include "tools/ffgl-host/shared/ffmpeg/process.h"
#include "tools/ffgl-host/shared/frame_source.h"

namespace ffgl_host {

// What ffprobe tells of a clip's first video stream: width 0 when it finds none,
// a rate or duration of 0 when it cannot tell.
struct ClipFacts {
  std::uint32_t width = 0, height = 0;
  double framesPerSecond = 0.0;
  double seconds = 0.0;
};

ClipFacts probeClip(const std::string& input);

// Decodes `input` (a file, or an image sequence pattern such as shot_%04d.png) to
// raw RGBA frames on standard output, resampled in time to `framesPerSecond` and
// scaled and placed as `placement` says. A frameLimit of 0 decodes to the end.
std::vector<std::string> decoderArguments(const std::string& input, const ClipPlacement& placement,
                                          double framesPerSecond, std::uint32_t frameLimit);

class FfmpegDecoder final : public FrameSource {
 public:
  // Starts ffmpeg on `input`. A frameLimit above 0 lets ffmpeg stop after that
  // many frames. On failure returns null with the reason.
  static std::unique_ptr<FfmpegDecoder> start(const std::string& input, const ClipFacts& facts,
                                              const ClipPlacement& placement, double framesPerSecond,
                                              std::uint32_t frameLimit, std::string& error);

  FfmpegDecoder(std::unique_ptr<FfmpegProcess> process, std::uint32_t width, std::uint32_t height,
                std::uint32_t expectedFrames);

  bool next(hosting::Image& picture) override;
  std::uint32_t expectedFrames() const override { return expectedFrames_; }

  // Whether ffmpeg read the whole input without an error. When the render took
  // fewer frames than the clip holds, ffmpeg is stopped and the answer is true.
  bool finish() override;

 private:
  std::unique_ptr<FfmpegProcess> process_;
  std::uint32_t width_, height_;
  std::uint32_t expectedFrames_;
  std::vector<std::uint8_t> buffer_;
  bool ended_ = false;
};

}  // namespace ffgl_host
