// The options of `ffgl-host render` and `ffgl-host sheet`, parsed from the words
// after the verb. Parsing only checks form and ranges; files and modules are looked
// at later.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ffgl_host {

// What render and sheet share: the module, its settings, the performer's backdrop
// and the host's clock.
struct HostRunOptions {
  std::string modulePath;  // empty: the plugin beside the program
  std::vector<std::string> assignments;
  bool greenScreen = false;
  double framesPerSecond = 30.0;
  float beatsPerMinute = 120.0f;
};

struct RenderOptions {
  bool help = false;
  HostRunOptions run;
  std::string inputPath;          // empty: the built-in performer
  double freezeAtSeconds = -1.0;  // negative: no Freeze press
  std::string outputPath;
  // 0 x 0 when --size is not given: an --input clip's own size, or 640x360 for the performer.
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t frames = 0;  // 0: see seconds
  double seconds = 0.0;      // 0: the whole clip, or the performer's default length
};

struct SheetOptions {
  bool help = false;
  HostRunOptions run;
  std::string outputPath;
  std::string what = "looks";  // "looks", "directions", or the name of any option parameter
  std::uint32_t cellWidth = 320;
  std::uint32_t cellHeight = 180;
  std::uint32_t frame = 45;  // the performer frame every cell shows: in the middle, nearly still
};

constexpr double kMinimumFramesPerSecond = 10.0;
constexpr std::uint32_t kLargestSide = 8192;
// The render size of the built-in performer when --size is not given.
constexpr std::uint32_t kPerformerWidth = 640, kPerformerHeight = 360;

// False with the reason when a word is unknown, a value is missing or out of range.
bool parseRenderOptions(const std::vector<std::string>& words, RenderOptions& options, std::string& error);
bool parseSheetOptions(const std::vector<std::string>& words, SheetOptions& options, std::string& error);

extern const char* const kRenderHelp;
extern const char* const kSheetHelp;

}  // namespace ffgl_host
