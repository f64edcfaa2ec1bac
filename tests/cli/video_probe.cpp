/*
 * Runs ffprobe and ffmpeg as child commands and parses what they print. probeVideo reads the
 * key=value lines ffprobe prints for the first video stream. decodePicture calls probeVideo first
 * to learn the size, then has ffmpeg write one frame as raw rgb24, and keeps the bytes only when
 * their count matches width times height times three.
 */
#include "tests/cli/video_probe.h"

#include <sstream>

#include "tests/cli/command_run.h"

namespace cli_testing {

VideoFacts probeVideo(const std::string& path) {
  const CommandResult result = runCommand(
      "ffprobe", {"-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                  "stream=width,height,nb_read_frames,codec_name,pix_fmt", "-of", "default=noprint_wrappers=1", path});
  VideoFacts facts;
  // On a failed probe every field keeps its zero or empty default.
  if (result.exitCode != 0) return facts;
  std::istringstream lines(result.out);
  std::string line;
  while (std::getline(lines, line)) {
    const std::size_t equals = line.find('=');
    // Lines without '=' are skipped, and any key not listed below leaves its field untouched.
    if (equals == std::string::npos) continue;
    const std::string key = line.substr(0, equals), value = line.substr(equals + 1);
    if (key == "width") facts.width = std::stoi(value);
    if (key == "height") facts.height = std::stoi(value);
    if (key == "nb_read_frames") facts.frames = std::stoi(value);
    if (key == "codec_name") facts.codec = value;
    if (key == "pix_fmt") facts.pixelFormat = value;
  }
  return facts;
}

RgbPicture decodePicture(const std::string& path) {
  const VideoFacts facts = probeVideo(path);
  RgbPicture picture;
  const CommandResult result = runCommand(
      "ffmpeg", {"-v", "error", "-i", path, "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "rgb24", "pipe:1"});
  // For example, a 4 x 2 picture must come back as exactly 24 bytes. Any other count returns an
  // empty picture, and so does non-empty output after a probe that gave 0 x 0.
  if (result.exitCode != 0 || result.out.size() != static_cast<std::size_t>(facts.width) * facts.height * 3) {
    return picture;
  }
  picture.width = facts.width;
  picture.height = facts.height;
  picture.rgb.assign(result.out.begin(), result.out.end());
  return picture;
}

}  // namespace cli_testing
