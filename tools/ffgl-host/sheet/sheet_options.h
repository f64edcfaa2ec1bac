// The options of `ffgl-host sheet` and its help text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/ffgl-host/command_line_options.h"

namespace ffgl_host {

struct SheetOptions {
  bool help = false;
  HostRunOptions run;
  std::string outputPath;
  std::string what = "looks";  // "looks", "directions", or the name of any option parameter
  std::uint32_t cellWidth = 320;
  std::uint32_t cellHeight = 180;
  std::uint32_t frame = 45;  // the performer frame every cell shows: in the middle, nearly still
};

// False with the reason when a word is unknown, a value is missing or out of range.
bool parseSheetOptions(const std::vector<std::string>& words, SheetOptions& options, std::string& error);

extern const char* const kSheetHelp;

}  // namespace ffgl_host
