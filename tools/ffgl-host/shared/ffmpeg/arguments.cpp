/*
 * Builds the argument vectors for ffmpeg runs that turn raw pixels, read from standard input, into
 * files. Every encoding vector starts with the same raw-video input block from rawVideoInput.
 * encoderArguments then appends the output options for the kind that outputKindOf picked from the
 * --out path. rgbaPngArguments stands apart because it reads four bytes a pixel, so alpha
 * survives. isSequencePattern and pngFrameName supply the naming rules for image sequences and for
 * the frames in a PNG folder.
 */
#include "tools/ffgl-host/shared/ffmpeg/arguments.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace ffgl_host {

namespace {

// %.10g keeps up to ten significant digits and drops trailing zeros, so 30 becomes "30" and
// 30000/1001 becomes "29.97002997".
std::string number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.10g", value);
  return text;
}

// Only ASCII capitals are folded, so ".MP4" and ".Gif" match the lowercase comparisons in
// outputKindOf. A path with no extension gives an empty string.
std::string lowerExtension(const std::string& path) {
  std::string extension = std::filesystem::path(path).extension().string();
  for (char& c : extension) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return extension;
}

// The size word is WIDTHxHEIGHT, e.g. "640x360". With rgb24, ffmpeg reads exactly width*height*3
// bytes per frame from pipe 0.
std::vector<std::string> rawVideoInput(std::uint32_t width, std::uint32_t height, double framesPerSecond) {
  const std::string size = std::to_string(width) + "x" + std::to_string(height);
  const std::string rate = number(framesPerSecond);
  return {"ffmpeg", "-nostdin",    "-hide_banner", "-loglevel",  "error", "-f", "rawvideo", "-pix_fmt",
          "rgb24",  "-video_size", size,           "-framerate", rate,    "-i", "pipe:0"};
}

}  // namespace

bool outputKindOf(const std::string& path, OutputKind& kind, std::string& error) {
  if (path.empty()) {
    error = "--out names no file";
    return false;
  }
  std::error_code ignored;
  const std::string extension = lowerExtension(path);
  // A directory, a trailing slash or a missing extension all mean a PNG folder. This is checked
  // before the extension, so an existing folder named "clip.mp4" is still treated as a folder.
  // Errors from is_directory are ignored and count as not a directory.
  if (std::filesystem::is_directory(path, ignored) || path.back() == '/' || extension.empty()) {
    kind = OutputKind::PngFolder;
  } else if (extension == ".mp4") {
    kind = OutputKind::Mp4;
  } else if (extension == ".gif") {
    kind = OutputKind::Gif;
  } else {
    error = "--out " + path + ": write a .mp4 or .gif file, or name a folder for PNG frames";
    return false;
  }
  return true;
}

std::vector<std::string> encoderArguments(OutputKind kind, const std::string& path, std::uint32_t width,
                                          std::uint32_t height, double framesPerSecond) {
  std::vector<std::string> arguments = rawVideoInput(width, height, framesPerSecond);
  switch (kind) {
    case OutputKind::Mp4:
      // yuv420p halves the chroma planes, so H.264 wants an even size: pad with black.
      arguments.insert(arguments.end(), {"-vf", "pad=ceil(iw/2)*2:ceil(ih/2)*2", "-c:v", "libx264", "-preset", "medium",
                                         "-crf", "18", "-pix_fmt", "yuv420p", "-movflags", "+faststart", "-y", path});
      break;
    case OutputKind::Gif:
      // The stream is split so that palettegen builds one palette from all frames, with diff mode
      // weighting the pixels that change. paletteuse then maps the frames onto that palette with
      // Bayer dithering, and -loop 0 makes the GIF repeat forever.
      arguments.insert(arguments.end(), {"-filter_complex",
                                         "split[frames][again];[again]palettegen=stats_mode=diff[palette];"
                                         "[frames][palette]paletteuse=dither=bayer:bayer_scale=3",
                                         "-loop", "0", "-y", path});
      break;
    case OutputKind::PngFolder:
      // Frames are numbered from 1 with four digits, matching pngFrameName, so frame 12 is written
      // to frame_0012.png.
      arguments.insert(arguments.end(), {"-f", "image2", "-start_number", "1", "-y",
                                         (std::filesystem::path(path) / "frame_%04d.png").string()});
      break;
    case OutputKind::PngFile:
      // With one frame and -update 1, the image2 muxer writes the single named file instead of
      // expecting a numbered pattern.
      arguments.insert(arguments.end(), {"-frames:v", "1", "-update", "1", "-y", path});
      break;
  }
  return arguments;
}

std::vector<std::string> rgbaPngArguments(const std::string& path, std::uint32_t width, std::uint32_t height) {
  const std::string size = std::to_string(width) + "x" + std::to_string(height);
  return {"ffmpeg", "-nostdin",   "-hide_banner", "-loglevel", "error", "-f",     "rawvideo", "-pix_fmt", "rgba",
          "-video_size", size, "-i", "pipe:0", "-frames:v", "1", "-update", "1", "-y", path};
}

bool isSequencePattern(const std::string& input) {
  std::error_code ignored;
  // A name containing % counts as a pattern only if no file by that exact name exists, so a real
  // file whose name contains % is still read as one file.
  return input.find('%') != std::string::npos && !std::filesystem::exists(input, ignored);
}

std::string pngFrameName(std::uint32_t number) {
  char name[32];
  std::snprintf(name, sizeof name, "frame_%04u.png", number);
  return name;
}

}  // namespace ffgl_host
