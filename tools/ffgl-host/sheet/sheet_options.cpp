/*
 * Turns the words after `ffgl-host sheet` into SheetOptions and holds the sheet's help text. The
 * sheet's own options are handled here, and any other word goes to parseHostRunOption. Parsing
 * stops at the first bad word and puts the reason in error. --help skips the later check that
 * --out was given.
 */
#include "tools/ffgl-host/sheet/sheet_options.h"

namespace ffgl_host {

bool parseSheetOptions(const std::vector<std::string>& words, SheetOptions& options, std::string& error) {
  WordReader reader(words);
  while (!reader.done()) {
    const std::string option = reader.word();
    std::string text;
    // Help only sets a flag and skips its word, so the remaining words are still parsed and can
    // still fail.
    if (option == "--help" || option == "-h") {
      options.help = true;
      reader.skip();
    } else if (option == "--out") {
      if (!reader.value(options.outputPath, error)) return false;
    } else if (option == "--what") {
      if (!reader.value(options.what, error)) return false;
    } else if (option == "--size") {
      if (!reader.value(text, error)) return false;
      // The minimum is checked after parsing, so 32x18 parses but is refused with the same message
      // as a malformed size.
      if (!parseSize(text, options.cellWidth, options.cellHeight) || options.cellWidth < 64 ||
          options.cellHeight < 36) {
        return badValue(option, text, "the size of one cell, WIDTHxHEIGHT, at least 64x36", error);
      }
    } else if (option == "--frame") {
      if (!reader.value(text, error)) return false;
      // Any frame from 0 to 100000 is accepted; each cell renders every frame up to this one, so
      // the cost grows with the number.
      if (!parseWhole(text, 0, 100000, options.frame)) return badValue(option, text, "a frame number from 0", error);
    } else if (!parseHostRunOption(reader, options.run, error)) {
      return false;
    }
  }
  // With --help nothing else is required, not even --out.
  if (options.help) return true;
  if (options.outputPath.empty()) {
    error = "--out is missing: name the .png file to write";
    return false;
  }
  return true;
}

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
