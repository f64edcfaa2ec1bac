#include "tools/ffgl-host/shared/ffmpeg/process.h"

namespace ffgl_host {

// The Windows build is the one that runs under Wine for the DLL checks; rendering
// video goes through the Linux build, which starts ffmpeg.
std::unique_ptr<FfmpegProcess> FfmpegProcess::start(const std::vector<std::string>&, Pipe, std::string& error) {
  error = "this Windows build starts no ffmpeg; render with the Linux build of ffgl-host";
  return nullptr;
}

bool findProgram(const std::string& program, std::string& error) {
  error = program + " is not used by this Windows build; render with the Linux build of ffgl-host";
  return false;
}

}  // namespace ffgl_host
