// The options of `ffgl-host render` and its help text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/ffgl-host/command_line_options.h"

namespace ffgl_host {

struct RenderOptions {
  bool help = false;
  HostRunOptions run;
  std::string inputPath;          // empty: the built-in performer
  double freezeAtSeconds = -1.0;  // negative: no Freeze press
  std::string outputPath;
  // 0 x 0 when --size is not given: an --input clip's own size, or the performer's.
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t frames = 0;  // 0: see seconds
  double seconds = 0.0;      // 0: the whole clip, or the performer's default length
};

// The render size of the built-in performer when --size is not given.
constexpr std::uint32_t kPerformerWidth = 640, kPerformerHeight = 360;

// False with the reason when a word is unknown, a value is missing or out of range.
bool parseRenderOptions(const std::vector<std::string>& words, RenderOptions& options, std::string& error);

extern const char* const kRenderHelp;

}  // namespace ffgl_host
