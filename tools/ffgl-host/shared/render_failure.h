// Why a render or sheet run stopped, and the exit code that tells a script so.
// 0, 1 and 2 are shared by every verb (verbs.h); the others are the render verbs' own.
#pragma once

#include <string>

#include "tools/ffgl-host/verbs.h"

namespace ffgl_host {

constexpr int kExitInputMissing = 3;   // the --input file is missing, or ffmpeg decodes no frame from it
constexpr int kExitFfmpegMissing = 4;  // no ffmpeg program to decode or encode with
constexpr int kExitNotAPlugin = 5;     // the module does not load as an FFGL 2.x effect
constexpr int kExitPluginRefused = 6;  // the plugin refused FF_INSTANTIATE_GL

struct RenderFailure {
  int exitCode = kExitFailure;
  std::string message;
};

}  // namespace ffgl_host
