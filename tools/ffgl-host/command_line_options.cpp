/*
 * Reads numbers, whole numbers and WIDTHxHEIGHT sizes with their ranges checked, and reads one
 * option that render and sheet share at a time from a WordReader, moving it past the option and
 * any value. Every failure sets an error text and returns false.
 */
#include "tools/ffgl-host/command_line_options.h"

#include <cmath>
#include <cstdlib>

namespace ffgl_host {

bool parseNumber(const std::string& text, double& value) {
  char* end = nullptr;
  value = std::strtod(text.c_str(), &end);
  // strtod on an empty text leaves end at its terminator, so emptiness is checked apart; trailing
  // text and infinite or NaN values are refused.
  return !text.empty() && *end == '\0' && std::isfinite(value);
}

bool parseWhole(const std::string& text, std::uint32_t lowest, std::uint32_t highest, std::uint32_t& value) {
  double number = 0.0;
  // "2.0" passes as 2 and "2.5" fails; the bounds are compared while still a double, so the cast
  // below cannot overflow.
  if (!parseNumber(text, number) || number != std::floor(number) || number < lowest || number > highest) return false;
  value = static_cast<std::uint32_t>(number);
  return true;
}

bool parseSize(const std::string& text, std::uint32_t& width, std::uint32_t& height) {
  // Splits at the first 'x': "640x480" gives 640 by 480, while "x480" fails because its empty
  // width does not parse.
  const std::size_t x = text.find('x');
  return x != std::string::npos && parseWhole(text.substr(0, x), 1, kLargestSide, width) &&
         parseWhole(text.substr(x + 1), 1, kLargestSide, height);
}

bool badValue(const std::string& option, const std::string& text, const char* wanted, std::string& error) {
  error = option + " " + text + ": " + wanted;
  return false;
}

bool parseHostRunOption(WordReader& reader, HostRunOptions& run, std::string& error) {
  const std::string option = reader.word();
  std::string text;
  double number = 0.0;
  if (option == "--set") {
    if (!reader.value(text, error)) return false;
    run.assignments.push_back(text);
  } else if (option == "--green-screen") {
    run.greenScreen = true;
    // A flag takes no value, so only its own word is passed.
    reader.skip();
  } else if (option == "--fps") {
    if (!reader.value(text, error)) return false;
    if (!parseNumber(text, number) || number < kMinimumFramesPerSecond || number > 240.0) {
      return badValue(option, text, "frames per second from 10 to 240", error);
    }
    run.framesPerSecond = number;
  } else if (option == "--bpm") {
    if (!reader.value(text, error)) return false;
    // Both bounds are exclusive, unlike the frames per second.
    if (!parseNumber(text, number) || number <= 1.0 || number >= 1000.0) {
      return badValue(option, text, "beats per minute above 1 and below 1000", error);
    }
    run.beatsPerMinute = static_cast<float>(number);
  } else if (option.rfind("-", 0) == 0 && option.size() > 1) {
    error = "unknown option " + option;
    return false;
  } else {
    // A second path is an error rather than replacing the first.
    if (!run.modulePath.empty()) {
      error = "more than one module: " + run.modulePath + " and " + option;
      return false;
    }
    run.modulePath = option;
    reader.skip();
  }
  return true;
}

}  // namespace ffgl_host
