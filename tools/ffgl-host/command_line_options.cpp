#include "tools/ffgl-host/command_line_options.h"

#include <cmath>
#include <cstdlib>

namespace ffgl_host {

namespace {

constexpr std::uint32_t kMostFrames = 1000000;

bool parseNumber(const std::string& text, double& value) {
  char* end = nullptr;
  value = std::strtod(text.c_str(), &end);
  return !text.empty() && *end == '\0' && std::isfinite(value);
}

bool parseWhole(const std::string& text, std::uint32_t lowest, std::uint32_t highest, std::uint32_t& value) {
  double number = 0.0;
  if (!parseNumber(text, number) || number != std::floor(number) || number < lowest || number > highest) return false;
  value = static_cast<std::uint32_t>(number);
  return true;
}

bool parseSize(const std::string& text, std::uint32_t& width, std::uint32_t& height) {
  const std::size_t x = text.find('x');
  return x != std::string::npos && parseWhole(text.substr(0, x), 1, kLargestSide, width) &&
         parseWhole(text.substr(x + 1), 1, kLargestSide, height);
}

// Walks the words: options with a value, flags, and at most one module path.
class WordReader {
 public:
  explicit WordReader(const std::vector<std::string>& words) : words_(words) {}

  bool done() const { return index_ >= words_.size(); }
  const std::string& word() const { return words_[index_]; }
  void skip() { ++index_; }
  // The value after the current option word; false when there is none.
  bool value(std::string& text, std::string& error) {
    if (index_ + 1 >= words_.size()) {
      error = words_[index_] + " needs a value";
      return false;
    }
    text = words_[index_ + 1];
    index_ += 2;
    return true;
  }

 private:
  const std::vector<std::string>& words_;
  std::size_t index_ = 0;
};

bool badValue(const std::string& option, const std::string& text, const char* wanted, std::string& error) {
  error = option + " " + text + ": " + wanted;
  return false;
}

// The options both verbs share; any other option word is an error.
bool parseSharedOption(WordReader& reader, HostRunOptions& run, std::string& error) {
  const std::string option = reader.word();
  std::string text;
  double number = 0.0;
  if (option == "--set") {
    if (!reader.value(text, error)) return false;
    run.assignments.push_back(text);
  } else if (option == "--green-screen") {
    run.greenScreen = true;
    reader.skip();
  } else if (option == "--fps") {
    if (!reader.value(text, error)) return false;
    if (!parseNumber(text, number) || number < kMinimumFramesPerSecond || number > 240.0) {
      return badValue(option, text, "frames per second from 10 to 240", error);
    }
    run.framesPerSecond = number;
  } else if (option == "--bpm") {
    if (!reader.value(text, error)) return false;
    if (!parseNumber(text, number) || number <= 1.0 || number >= 1000.0) {
      return badValue(option, text, "beats per minute above 1 and below 1000", error);
    }
    run.beatsPerMinute = static_cast<float>(number);
  } else if (option.rfind("-", 0) == 0 && option.size() > 1) {
    error = "unknown option " + option;
    return false;
  } else {
    if (!run.modulePath.empty()) {
      error = "more than one module: " + run.modulePath + " and " + option;
      return false;
    }
    run.modulePath = option;
    reader.skip();
  }
  return true;
}

}  // namespace

bool parseRenderOptions(const std::vector<std::string>& words, RenderOptions& options, std::string& error) {
  WordReader reader(words);
  while (!reader.done()) {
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
      if (!parseSize(text, options.width, options.height))
        return badValue(option, text, "WIDTHxHEIGHT, each 1 to 8192", error);
    } else if (option == "--frames") {
      if (!reader.value(text, error)) return false;
      if (!parseWhole(text, 1, kMostFrames, options.frames))
        return badValue(option, text, "a whole number of frames from 1", error);
    } else if (option == "--seconds") {
      if (!reader.value(text, error)) return false;
      if (!parseNumber(text, number) || number <= 0.0 || number > 36000.0) {
        return badValue(option, text, "a number of seconds above 0", error);
      }
      options.seconds = number;
    } else if (option == "--freeze-at") {
      if (!reader.value(text, error)) return false;
      if (!parseNumber(text, number) || number < 0.0) return badValue(option, text, "a time in seconds from 0", error);
      options.freezeAtSeconds = number;
    } else if (!parseSharedOption(reader, options.run, error)) {
      return false;
    }
  }
  if (options.help) return true;
  if (options.outputPath.empty()) {
    error = "--out is missing: name a .mp4 or .gif file, or a folder for PNG frames";
    return false;
  }
  if (options.frames > 0 && options.seconds > 0.0) {
    error = "give --frames or --seconds, not both";
    return false;
  }
  if (options.run.greenScreen && !options.inputPath.empty()) {
    error = "--green-screen is for the built-in performer; an --input clip brings its own background";
    return false;
  }
  if (options.inputPath.empty() && options.width == 0) {
    options.width = kPerformerWidth;
    options.height = kPerformerHeight;
  }
  return true;
}

bool parseSheetOptions(const std::vector<std::string>& words, SheetOptions& options, std::string& error) {
  WordReader reader(words);
  while (!reader.done()) {
    const std::string option = reader.word();
    std::string text;
    if (option == "--help" || option == "-h") {
      options.help = true;
      reader.skip();
    } else if (option == "--out") {
      if (!reader.value(options.outputPath, error)) return false;
    } else if (option == "--what") {
      if (!reader.value(options.what, error)) return false;
    } else if (option == "--size") {
      if (!reader.value(text, error)) return false;
      if (!parseSize(text, options.cellWidth, options.cellHeight) || options.cellWidth < 64 ||
          options.cellHeight < 36) {
        return badValue(option, text, "the size of one cell, WIDTHxHEIGHT, at least 64x36", error);
      }
    } else if (option == "--frame") {
      if (!reader.value(text, error)) return false;
      if (!parseWhole(text, 0, 100000, options.frame)) return badValue(option, text, "a frame number from 0", error);
    } else if (!parseSharedOption(reader, options.run, error)) {
      return false;
    }
  }
  if (options.help) return true;
  if (options.outputPath.empty()) {
    error = "--out is missing: name the .png file to write";
    return false;
  }
  return true;
}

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

const char* const kSheetHelp =
    "usage: ffgl-host sheet [module] --out FILE.png [options]\n"
    "\n"
    "One picture of the same moment of the built-in performer under every option of\n"
    "a parameter, each cell labelled with the option's text.\n"
    "\n"
    "  --what looks|directions|NAME\n"
    "                      the options of \"Look\" (default), of \"Direction\", or of the\n"
    "                      option parameter NAME\n"
    "  --size WxH          the size of one cell (default 320x180)\n"
    "  --frame N           the performer frame every cell shows (default 45, when it\n"
    "                      stands nearly still in the middle)\n"
    "  --set NAME=VALUE    the other parameters, as for render; repeatable\n"
    "  --green-screen      the performer on studio green\n"
    "  --fps N, --bpm B    as for render\n"
    "\n"
    "exit codes as for render.\n";

}  // namespace ffgl_host
