/*
 * Wraps an ffmpeg child, fed on its standard input, as a frame writer. start prepares the output
 * and launches the process with the arguments from encoderArguments. write checks each frame
 * against the size fixed at start before piping its RGB bytes. finish closes the pipe and turns
 * the exit status into an error. writePng and writeRgbaPng are one-shot uses; writeRgbaPng skips
 * the encoder so it can send four bytes a pixel.
 */
#include "tools/ffgl-host/shared/ffmpeg/encoder.h"

#include <filesystem>
#include <system_error>
#include <utility>

namespace ffgl_host {

std::unique_ptr<FfmpegEncoder> FfmpegEncoder::start(OutputKind kind, const std::string& path, std::uint32_t width,
                                                    std::uint32_t height, double framesPerSecond, std::string& error) {
  // The folder is made before ffmpeg starts, so ffmpeg only has to create the frame files inside
  // it. A folder that already exists is not an error.
  if (kind == OutputKind::PngFolder) {
    std::error_code failure;
    std::filesystem::create_directories(path, failure);
    if (failure) {
      error = "cannot make the folder " + path + ": " + failure.message();
      return nullptr;
    }
  }
  std::unique_ptr<FfmpegProcess> process = FfmpegProcess::start(
      encoderArguments(kind, path, width, height, framesPerSecond), FfmpegProcess::Pipe::ToItsInput, error);
  if (!process) return nullptr;
  return std::make_unique<FfmpegEncoder>(std::move(process), path, width, height);
}

FfmpegEncoder::FfmpegEncoder(std::unique_ptr<FfmpegProcess> process, std::string path, std::uint32_t width,
                             std::uint32_t height)
    : process_(std::move(process)), path_(std::move(path)), width_(width), height_(height) {}

bool FfmpegEncoder::write(const VideoFrame& frame, std::string& error) {
  // The byte count is checked as well as the dimensions; for example, 640x360 needs 691200 bytes.
  // The size_t cast keeps the product from wrapping in 32 bits.
  if (frame.width != width_ || frame.height != height_ || frame.rgb.size() != std::size_t{width_} * height_ * 3) {
    error = "a frame of the wrong size for " + path_;
    return false;
  }
  if (!process_->write(frame.rgb.data(), frame.rgb.size())) {
    error = "ffmpeg stopped taking frames for " + path_;
    return false;
  }
  return true;
}

bool FfmpegEncoder::finish(std::string& error) {
  const int status = process_->finish();
  if (status == 0) return true;
  // 127 is the code the child exits with when exec fails, so it means ffmpeg was not found or
  // could not run.
  error = status == 127 ? "ffmpeg could not be started" : "ffmpeg failed to write " + path_;
  return false;
}

bool writePng(const std::string& path, const VideoFrame& picture, std::string& error) {
  std::unique_ptr<FfmpegEncoder> encoder =
      FfmpegEncoder::start(OutputKind::PngFile, path, picture.width, picture.height, 1.0, error);
  if (!encoder) return false;
  // After a failed write the child is still reaped before returning. Its status is dropped so that
  // the write error is the one reported.
  if (!encoder->write(picture, error)) {
    std::string ignored;
    encoder->finish(ignored);
    return false;
  }
  return encoder->finish(error);
}

bool writeRgbaPng(const std::string& path, std::uint32_t width, std::uint32_t height, const std::uint8_t* rgba,
                  std::string& error) {
  std::unique_ptr<FfmpegProcess> process =
      FfmpegProcess::start(rgbaPngArguments(path, width, height), FfmpegProcess::Pipe::ToItsInput, error);
  if (!process) return false;
  // rgba must hold width*height*4 bytes. The result of write is checked only after finish, so the
  // child is always waited for, even when the pipe broke early.
  const bool written = process->write(rgba, std::size_t{width} * height * 4);
  const int status = process->finish();
  if (written && status == 0) return true;
  error = status == 127 ? "ffmpeg could not be started" : "ffmpeg failed to write " + path;
  return false;
}

}  // namespace ffgl_host
