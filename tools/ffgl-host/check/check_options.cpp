/*
 * Reads the check verb's arguments word by word into CheckOptions, and turns the options back into
 * a worker's argument list. The two flags take no value. A word not starting with "-" is a module
 * path. Every other word must be a known option, whose value is then read and range-checked. At
 * most one module path is accepted, and the verb's default module is used when none is given.
 * workerWords writes back only what a worker needs, in the same option syntax that parseOptions
 * reads.
 */
#include "tools/ffgl-host/check/check_options.h"

#include "tools/ffgl-host/command_line_options.h"
#include "tools/hosting/number_text.h"

namespace ffgl_host {

bool parseOptions(const VerbInput& input, CheckOptions& options, std::string& error) {
  WordReader reader(input.arguments);
  std::vector<std::string> modules;
  while (!reader.done()) {
    const std::string option = reader.word();
    std::string text;
    std::uint32_t whole = 0;
    // Flags carry no value, so the reader only steps past them.
    if (option == "--verbose" || option == "--strict") {
      (option == "--verbose" ? options.verbose : options.strict) = true;
      reader.skip();
    } else if (option.rfind("-", 0) != 0) {
      modules.push_back(option);
      reader.skip();
    } else if (option != "--states" && option != "--seconds" && option != "--seed" && option != "--size" &&
               option != "--frames" && option != "--junit" && option != "--json" && option != "--memory") {
      // Unknown options are refused here, before the reader consumes any value after them.
      error = "unknown option " + option;
      return false;
    } else if (!reader.value(text, error)) {
      return false;
    } else if (option == "--junit" || option == "--json") {
      (option == "--junit" ? options.junitPath : options.jsonPath) = text;
    } else if (option == "--states") {
      // Each failed range check returns through badValue with the accepted range as text, so the
      // user sees both the word and what would have been allowed.
      if (!parseWhole(text, 1, 100000000, options.hostStates.states))
        return badValue(option, text, "1 to 100000000", error);
    } else if (option == "--seconds") {
      // The negated comparison also rejects NaN, since NaN fails every comparison, as well as zero
      // and negative values.
      if (!parseNumber(text, options.seconds) || !(options.seconds > 0.0)) {
        return badValue(option, text, "a number of seconds above 0", error);
      }
    } else if (option == "--memory") {
      if (!parseWhole(text, 64, 1048576, options.memoryMegabytes))
        return badValue(option, text, "64 to 1048576", error);
    } else if (option == "--seed") {
      // The seed is read into a local 32-bit whole and only then stored, and the upper bound
      // 4000000000 fits in an unsigned 32-bit value.
      if (!parseWhole(text, 0, 4000000000u, whole)) return badValue(option, text, "0 to 4000000000", error);
      options.hostStates.firstSeed = whole;
    } else if (option == "--size") {
      if (!parseSize(text, options.size.width, options.size.height)) {
        return badValue(option, text, ("WIDTHxHEIGHT, each side 1 to " + std::to_string(kLargestSide)).c_str(), error);
      }
    } else if (!parseWhole(text, 1, 10000, options.size.frames)) {
      return badValue(option, text, "1 to 10000", error);
    }
  }
  if (modules.size() > 1) {
    error = "one module at most, not " + std::to_string(modules.size());
    return false;
  }
  // With no bare word, the verb's default module is used.
  options.modulePath = modules.empty() ? input.defaultModule : modules[0];
  return true;
}

std::vector<std::string> workerWords(const CheckOptions& options, const std::string& modulePath, double seconds) {
  // The worker gets its own budget as `seconds`, raised to at least 0.001 and written with three
  // decimals. That keeps a spent budget from reaching the worker as a zero that the "--seconds"
  // check above refuses.
  std::vector<std::string> words = {modulePath,
                                    "--seconds",
                                    hosting::fixedText(seconds < 0.001 ? 0.001 : seconds, 3),
                                    "--size",
                                    std::to_string(options.size.width) + "x" + std::to_string(options.size.height),
                                    "--frames",
                                    std::to_string(options.size.frames),
                                    "--states",
                                    std::to_string(options.hostStates.states),
                                    "--seed",
                                    std::to_string(options.hostStates.firstSeed)};
  // Of the flags, only --verbose is passed on. --strict, --memory and the report paths stay with
  // the checker.
  if (options.verbose) words.push_back("--verbose");
  return words;
}

}  // namespace ffgl_host
