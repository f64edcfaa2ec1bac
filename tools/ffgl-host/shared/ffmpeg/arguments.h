// The argument vectors of the ffmpeg runs that write what the render verbs make.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ffgl_host {

enum class OutputKind { Mp4, Gif, PngFolder, PngFile };

// What --out names: .mp4 and .gif files, or a folder for PNG frames (an existing
// folder, a path ending in a separator, or a path without an extension). False for
// anything else, with the reason.
bool outputKindOf(const std::string& path, OutputKind& kind, std::string& error);

// Encodes raw RGB frames of width x height, read from standard input, into `path`.
// For a PNG folder `path` is the folder; the frames are frame_0001.png, ...
std::vector<std::string> encoderArguments(OutputKind kind, const std::string& path, std::uint32_t width,
                                          std::uint32_t height, double framesPerSecond);

// Writes one straight-alpha RGBA picture of width x height, read from standard
// input, into the PNG file `path`, its alpha kept.
std::vector<std::string> rgbaPngArguments(const std::string& path, std::uint32_t width, std::uint32_t height);

// True for an image sequence pattern, which names no single file.
bool isSequencePattern(const std::string& input);

// The name of frame `number` (from 1) in a PNG folder.
std::string pngFrameName(std::uint32_t number);

}  // namespace ffgl_host
