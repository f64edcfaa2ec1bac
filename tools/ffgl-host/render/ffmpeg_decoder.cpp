#include "tools/ffgl-host/render/ffmpeg_decoder.h"

#include <cmath>
#include <cstdlib>
#include <utility>

#include "tools/ffgl-host/shared/ffmpeg/arguments.h"
#include "tools/ffgl-host/shared/render_pixels.h"

namespace ffgl_host {

std::unique_ptr<FfmpegDecoder> FfmpegDecoder::start(const std::string& input, std::uint32_t width, std::uint32_t height,
                                                    double framesPerSecond, std::uint32_t frameLimit,
                                                    std::string& error) {
  std::uint32_t expected = frameLimit;
  if (expected == 0) {
    const double seconds = probeDurationSeconds(input);
    if (seconds > 0.0 && seconds < 1e6) expected = static_cast<std::uint32_t>(std::lround(seconds * framesPerSecond));
  }
  std::unique_ptr<FfmpegProcess> process = FfmpegProcess::start(
      decoderArguments(input, width, height, framesPerSecond, frameLimit), FfmpegProcess::Pipe::FromItsOutput, error);
  if (!process) return nullptr;
  return std::make_unique<FfmpegDecoder>(std::move(process), width, height, expected);
}

FfmpegDecoder::FfmpegDecoder(std::unique_ptr<FfmpegProcess> process, std::uint32_t width, std::uint32_t height,
                             std::uint32_t expectedFrames)
    : process_(std::move(process)),
      width_(width),
      height_(height),
      expectedFrames_(expectedFrames),
      buffer_(std::size_t{width} * height * 4) {}

bool FfmpegDecoder::next(hosting::Image& picture) {
  if (ended_) return false;
  if (process_->read(buffer_.data(), buffer_.size()) != buffer_.size()) {
    ended_ = true;
    return false;
  }
  picture = pictureFromDecodedRgba(buffer_.data(), width_, height_);
  return true;
}

bool FfmpegDecoder::finish() {
  if (!ended_) {
    process_->stop();
    return true;
  }
  return process_->finish() == 0;
}

double probeDurationSeconds(const std::string& input) {
  std::string ignored;
  std::unique_ptr<FfmpegProcess> probe =
      FfmpegProcess::start(durationProbeArguments(input), FfmpegProcess::Pipe::FromItsOutput, ignored);
  if (!probe) return 0.0;
  char text[64] = {};
  probe->read(text, sizeof text - 1);
  if (probe->finish() != 0) return 0.0;
  return std::atof(text);
}

}  // namespace ffgl_host
