// What a rendered file holds, read back with ffprobe and ffmpeg: the independent
// judges of the files the render verbs write.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace cli_testing {

struct VideoFacts {
  int width = 0;
  int height = 0;
  int frames = 0;  // decoded frames, counted by ffprobe
  std::string codec;
  std::string pixelFormat;
};

// Empty facts (all 0) when ffprobe cannot read the file.
VideoFacts probeVideo(const std::string& path);

// One picture (a PNG, or the first frame of a video) as RGB bytes, top row first.
struct RgbPicture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;

  std::array<int, 3> at(int x, int yFromTop) const {
    const std::size_t i = (static_cast<std::size_t>(yFromTop) * width + x) * 3;
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
  }
};

RgbPicture decodePicture(const std::string& path);

}  // namespace cli_testing
