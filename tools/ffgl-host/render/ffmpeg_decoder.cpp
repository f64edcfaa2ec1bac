/*
 * Probes a clip with ffprobe and decodes it with ffmpeg into fixed-size RGBA frames for a render.
 * probeClip runs ffprobe once and parses its key=value lines into ClipFacts. decoderArguments
 * builds the ffmpeg command that resamples, scales and pads each frame to the placement.
 * FfmpegDecoder::start estimates the frame count and launches that command. next() then reads
 * exactly one whole frame per call until the pipe runs short, and finish() reports how ffmpeg
 * ended.
 */
#include "tools/ffgl-host/render/ffmpeg_decoder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <utility>

#include "tools/ffgl-host/shared/ffmpeg/arguments.h"
#include "tools/ffgl-host/shared/render_pixels.h"

namespace ffgl_host {

namespace {

std::string number(double value) {
  char text[32];
  // Ten significant digits keep a rate such as 30000/1001 as 29.97002997 rather than rounding it
  // to 29.97 when it is handed back to ffmpeg.
  std::snprintf(text, sizeof text, "%.10g", value);
  return text;
}

// "30000/1001" or "10/1" as frames per second; 0 for "0/0" or anything else.
double rateOf(const std::string& fraction) {
  const std::size_t slash = fraction.find('/');
  // atof stops at the '/', so this reads only the numerator: "30000/1001" gives 30000. A string
  // with no slash takes 1 as its denominator.
  const double numerator = std::atof(fraction.c_str());
  const double denominator = slash == std::string::npos ? 1.0 : std::atof(fraction.c_str() + slash + 1);
  // Both parts must be positive: "30000/1001" gives about 29.97, while "0/0" or non-numeric text
  // gives 0.
  return numerator > 0.0 && denominator > 0.0 ? numerator / denominator : 0.0;
}

}  // namespace

ClipFacts probeClip(const std::string& input) {
  std::string ignored;
  std::unique_ptr<FfmpegProcess> probe = FfmpegProcess::start(
      {"ffprobe", "-v", "quiet", "-select_streams", "v:0", "-show_entries", "stream=width,height,r_frame_rate",
       "-show_entries", "format=duration", "-of", "default=noprint_wrappers=1", input},
      FfmpegProcess::Pipe::FromItsOutput, ignored);
  ClipFacts facts;
  if (!probe) return facts;
  // The buffer is zeroed and its last byte is never read into, so the text stays terminated. Any
  // output beyond 511 bytes is dropped.
  char text[512] = {};
  probe->read(text, sizeof text - 1);
  // A nonzero ffprobe exit discards whatever was read and returns all facts as 0.
  if (probe->finish() != 0) return facts;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    const std::string key = line.substr(0, equals), value = line.substr(equals + 1);
    // atol reads only leading digits, so a value such as "N/A" gives 0 and leaves width or height
    // unset.
    const long whole = std::atol(value.c_str());
    if (key == "width" && whole > 0) facts.width = static_cast<std::uint32_t>(whole);
    if (key == "height" && whole > 0) facts.height = static_cast<std::uint32_t>(whole);
    if (key == "r_frame_rate") facts.framesPerSecond = rateOf(value);
    // A non-numeric duration gives 0, and a negative one is clamped to 0, which means unknown.
    if (key == "duration") facts.seconds = std::max(0.0, std::atof(value.c_str()));
  }
  // A width without a height counts as no video, because callers test the width alone.
  if (facts.height == 0) facts.width = 0;
  return facts;
}

std::vector<std::string> decoderArguments(const std::string& input, const ClipPlacement& placement,
                                          double framesPerSecond, std::uint32_t frameLimit) {
  std::vector<std::string> arguments = {"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error"};
  // An image sequence has no rate of its own (ffmpeg would assume 25): each image
  // is one frame of the render.
  if (isSequencePattern(input)) arguments.insert(arguments.end(), {"-framerate", number(framesPerSecond)});
  // Scaled into its rectangle, then laid on a transparent output of the render size.
  const std::string filters = "fps=" + number(framesPerSecond) + ",scale=" + std::to_string(placement.pictureWidth) +
                              ":" + std::to_string(placement.pictureHeight) +
                              ":flags=bicubic,format=rgba,pad=" + std::to_string(placement.outputWidth) + ":" +
                              std::to_string(placement.outputHeight) + ":" + std::to_string(placement.left) + ":" +
                              std::to_string(placement.top) + ":color=black@0";
  // -an drops any audio; only the video reaches the pipe.
  arguments.insert(arguments.end(), {"-i", input, "-an", "-vf", filters});
  // With a frameLimit of 0 no -frames:v is given, so ffmpeg decodes to the end of the input.
  if (frameLimit > 0) arguments.insert(arguments.end(), {"-frames:v", std::to_string(frameLimit)});
  // Each frame on stdout is exactly outputWidth x outputHeight x 4 bytes, the size of the
  // decoder's buffer.
  arguments.insert(arguments.end(), {"-f", "rawvideo", "-pix_fmt", "rgba", "pipe:1"});
  return arguments;
}

std::unique_ptr<FfmpegDecoder> FfmpegDecoder::start(const std::string& input, const ClipFacts& facts,
                                                    const ClipPlacement& placement, double framesPerSecond,
                                                    std::uint32_t frameLimit, std::string& error) {
  std::uint32_t expected = frameLimit;
  // A frame limit, when given, is also the expected count. Otherwise the count is duration times
  // rate: 10 s at 30 fps gives 300. An unknown duration of 0, or one of 1e6 s or more, leaves the
  // expectation at 0.
  if (expected == 0 && facts.seconds > 0.0 && facts.seconds < 1e6) {
    expected = static_cast<std::uint32_t>(std::lround(facts.seconds * framesPerSecond));
  }
  std::unique_ptr<FfmpegProcess> process = FfmpegProcess::start(
      decoderArguments(input, placement, framesPerSecond, frameLimit), FfmpegProcess::Pipe::FromItsOutput, error);
  if (!process) return nullptr;
  return std::make_unique<FfmpegDecoder>(std::move(process), placement.outputWidth, placement.outputHeight, expected);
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
  // A short read, at the end of the stream or on a partial last frame, ends the decoder for good.
  // Later calls return false without reading.
  if (process_->read(buffer_.data(), buffer_.size()) != buffer_.size()) {
    ended_ = true;
    return false;
  }
  picture = pictureFromDecodedRgba(buffer_.data(), width_, height_);
  return true;
}

bool FfmpegDecoder::finish() {
  // If frames were still coming, the caller stopped early. ffmpeg is then stopped instead of
  // waited for, and this counts as success.
  if (!ended_) {
    process_->stop();
    return true;
  }
  // After the stream ended on its own, success means ffmpeg exited with status 0.
  return process_->finish() == 0;
}

}  // namespace ffgl_host
