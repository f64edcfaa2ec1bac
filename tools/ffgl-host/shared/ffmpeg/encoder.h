// Frames encoded by an ffmpeg child process: an H.264 .mp4, a .gif, a folder of
// PNG frames, or one PNG picture.
#pragma once

#include <memory>
#include <string>

#include "tools/ffgl-host/shared/ffmpeg/arguments.h"
#include "tools/ffgl-host/shared/ffmpeg/process.h"
#include "tools/ffgl-host/shared/render_pixels.h"

namespace ffgl_host {

class FfmpegEncoder {
 public:
  // Starts ffmpeg writing `path`; a PNG folder is created if it does not exist.
  // On failure returns null with the reason.
  static std::unique_ptr<FfmpegEncoder> start(OutputKind kind, const std::string& path, std::uint32_t width,
                                              std::uint32_t height, double framesPerSecond, std::string& error);

  FfmpegEncoder(std::unique_ptr<FfmpegProcess> process, std::string path, std::uint32_t width, std::uint32_t height);

  // The frame must have the size given at the start.
  bool write(const VideoFrame& frame, std::string& error);
  // Ends the stream and waits until ffmpeg has written the file.
  bool finish(std::string& error);

 private:
  std::unique_ptr<FfmpegProcess> process_;
  std::string path_;
  std::uint32_t width_, height_;
};

// One picture as a PNG file, through ffmpeg.
bool writePng(const std::string& path, const VideoFrame& picture, std::string& error);
// One straight-alpha RGBA picture, top row first, as a PNG file with its alpha.
bool writeRgbaPng(const std::string& path, std::uint32_t width, std::uint32_t height, const std::uint8_t* rgba,
                  std::string& error);

}  // namespace ffgl_host
