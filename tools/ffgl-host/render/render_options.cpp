/*
 * Parses the words of `ffgl-host render` into RenderOptions and holds its help text. A WordReader
 * walks the words in order. Each render option takes its value and checks its range, and every
 * other word is handed to parseHostRunOption for the options shared with other verbs. After the
 * loop, rules that involve more than one option are checked and the performer's default size is
 * filled in. A --help anywhere skips those rules.
 */
#include "tools/ffgl-host/render/render_options.h"

namespace ffgl_host {

namespace {

// The most frames --frames accepts.
constexpr std::uint32_t kMostFrames = 1000000;

}  // namespace

bool parseRenderOptions(const std::vector<std::string>& words, RenderOptions& options, std::string& error) {
  WordReader reader(words);
  while (!reader.done()) {
    // word() only looks at the current word. --help takes no value, so it moves the reader on
    // itself with skip().
    const std::string option = reader.word();
    std::string text;
    double number = 0.0;
    if (option == "--help" || option == "-h") {
      options.help = true;
      reader.skip();
    } else if (option == "--input") {
      if (!reader.value(options.inputPath, error)) return false;
    } else if (option == "--out") {
      if (!reader.value(options.outputPath, error)) return false;
    } else if (option == "--size") {
      if (!reader.value(text, error)) return false;
      // Both sides must parse and fall within 1 to 8192, as the message tells the user.
      if (!parseSize(text, options.width, options.height))
        return badValue(option, text, "WIDTHxHEIGHT, each 1 to 8192", error);
    } else if (option == "--frames") {
      if (!reader.value(text, error)) return false;
      // Accepts 1 to 1,000,000; 0 is refused because 0 in RenderOptions means the length comes
      // from --seconds or the default.
      if (!parseWhole(text, 1, kMostFrames, options.frames))
        return badValue(option, text, "a whole number of frames from 1", error);
    } else if (option == "--seconds") {
      if (!reader.value(text, error)) return false;
      // Must be above 0 and at most 36000 s. If the option is repeated, the last value wins.
      if (!parseNumber(text, number) || number <= 0.0 || number > 36000.0) {
        return badValue(option, text, "a number of seconds above 0", error);
      }
      options.seconds = number;
    } else if (option == "--freeze-at") {
      if (!reader.value(text, error)) return false;
      // The default of -1 means no press, so any accepted value from 0 up asks for one.
      if (!parseNumber(text, number) || number < 0.0) return badValue(option, text, "a time in seconds from 0", error);
      options.freezeAtSeconds = number;
    } else if (!parseHostRunOption(reader, options.run, error)) {
      return false;
    }
  }
  // Help wins over the checks below, so `render --help` works without --out.
  if (options.help) return true;
  if (options.outputPath.empty()) {
    error = "--out is missing: name a .mp4 or .gif file, or a folder for PNG frames";
    return false;
  }
  // Either option alone sets the length; with neither, the whole clip or the performer's default
  // length is rendered.
  if (options.frames > 0 && options.seconds > 0.0) {
    error = "give --frames or --seconds, not both";
    return false;
  }
  // The green backdrop belongs to the built-in performer, so it is refused together with an
  // --input clip.
  if (options.run.greenScreen && !options.inputPath.empty()) {
    error = "--green-screen is for the built-in performer; an --input clip brings its own background";
    return false;
  }
  // Only the performer gets a default size here. A clip keeps 0 x 0 so that its placement uses the
  // clip's own size.
  if (options.inputPath.empty() && options.width == 0) {
    options.width = kPerformerWidth;
    options.height = kPerformerHeight;
  }
  return true;
}

// runRender prints this with the plugin-faults help when --help is given.
const char* const kRenderHelp =
    "usage: ffgl-host render [module] --out PATH [options]\n"
    "\n"
    "Renders a clip, or the built-in dancing performer, through an FFGL 2.x effect\n"
    "(the Orvan Cloneweave module beside this program unless a module is named) and\n"
    "encodes the result with ffmpeg.\n"
    "\n"
    "input\n"
    "  --input FILE        a video file, or an image sequence pattern (shot_%04d.png);\n"
    "                      without it, the built-in performer on a transparent background\n"
    "  --green-screen      the performer on studio green (then --set \"Subject Key=Green Screen\")\n"
    "parameters\n"
    "  --set NAME=VALUE    a parameter by its name, the value a number or an option's text,\n"
    "                      e.g. --set \"Look=Heat Map\" --set Copies=20; repeatable\n"
    "time\n"
    "  --fps N             frames per second, at least 10 (default 30); the plugin runs\n"
    "                      with ORVAN_FIXED_DT=1/N, so every run gives the same frames\n"
    "  --bpm B             the tempo sent with FF_SET_BEATINFO each frame (default 120)\n"
    "  --freeze-at S       press \"Freeze\" at S seconds\n"
    "  --frames N | --seconds S\n"
    "                      length (default: the whole clip, or 6 s of the performer)\n"
    "output\n"
    "  --out PATH          .mp4 (H.264), .gif, or a folder for frame_0001.png, ...\n"
    "  --size WxH          output size (default: the --input clip's, each side made\n"
    "                      even, or 640x360 for the performer); a clip of other\n"
    "                      proportions is scaled to fit inside, centred, and the bars\n"
    "                      left over are transparent (black in the video)\n"
    "\n"
    "A progress bar is drawn when the error stream is a terminal; otherwise one\n"
    "summary line is printed at the end.\n"
    "\n"
    "exit codes\n"
    "  0  rendered\n"
    "  1  the render failed (GL, a frame the plugin refused, ffmpeg could not write)\n"
    "  2  bad arguments: an unknown option, parameter name or option text\n"
    "  3  the input file is missing, or ffmpeg decodes no frame from it\n"
    "  4  ffmpeg not found: install the Debian package ffmpeg\n"
    "  5  the module is not an FFGL 2.x effect plugin\n"
    "  6  the plugin refused to instantiate\n";

}  // namespace ffgl_host
