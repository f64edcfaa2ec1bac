// ffgl-host: a headless FFGL 2.x host. Loads a plugin module the way a video host
// does and reports on it.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tools/ffgl-host/executable_path.h"
#include "tools/ffgl-host/verbs.h"
#include "tools/isolation/plugin_faults.h"

namespace {

// One row of the dispatch table. main matches name against the first argument and passes the
// remaining words to run. arguments and summary appear only in the usage text.
struct Verb {
  const char* name;
  const char* arguments;
  const char* summary;
  int (*run)(const ffgl_host::VerbInput& input);
};

// Verbs are listed in the usage text in this order.
constexpr Verb kVerbs[] = {
    {"info", "[module]", "print the information record and the parameter table", ffgl_host::runInfo},
    {"snapshot", "[options]", "render a synthetic scene, check the GL state, write the last frame",
     ffgl_host::runSnapshot},
    {"bench", "[options]", "time frames against a plain copy and per-pass fetch floors", ffgl_host::runBench},
    {"render", "[options]", "render a clip or the built-in performer through the effect to video",
     ffgl_host::runRender},
    {"sheet", "[options]", "one labelled picture of a moment under every look or direction", ffgl_host::runSheet},
    {"check", "[module] [options]", "the host-contract checks of any FFGL 2.x effect, for plugin authors' CI",
     ffgl_host::runCheck},
};

void printUsage(std::FILE* out) {
  std::fprintf(out, "usage: ffgl-host <verb> [arguments]\n       ffgl-host --version\n\nverbs:\n");
  // The summaries start in one column, however long a verb and its arguments are.
  std::size_t width = 0;
  // The widest "name arguments" string sets the column. For example "check [module] [options]" is
  // 5 + 1 + 18 = 24 characters.
  for (const Verb& verb : kVerbs) width = std::max(width, std::strlen(verb.name) + 1 + std::strlen(verb.arguments));
  for (const Verb& verb : kVerbs) {
    const std::string call = std::string(verb.name) + " " + verb.arguments;
    // %-*s left-justifies each call within that width, so the summaries start in one column.
    std::fprintf(out, "  %-*s  %s\n", static_cast<int>(width), call.c_str(), verb.summary);
  }
  std::fprintf(out, "\nEvery verb answers --help. The module defaults to %s beside this program.\n\n%s",
               ORVAN_DEFAULT_MODULE, ffgl_host::kPluginFaultsHelp);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    printUsage(stderr);
    return ffgl_host::kExitUsage;
  }
  const std::string verbName = argv[1];
  if (verbName == "help" || verbName == "--help" || verbName == "-h") {
    printUsage(stdout);
    return ffgl_host::kExitOk;
  }
  if (verbName == "--version") {
    std::printf("ffgl-host %s\n", ORVAN_VERSION);
    return ffgl_host::kExitOk;
  }
  for (const Verb& verb : kVerbs) {
    if (verbName != verb.name) continue;
    ffgl_host::VerbInput input;
    // The verb sees only the words after its own name; with argc of 2 the list is empty.
    input.arguments.assign(argv + 2, argv + argc);
    // Built on each run from the program's own directory; a verb falls back to it when no module
    // is named.
    input.defaultModule = ffgl_host::executableDirectory() + ORVAN_DEFAULT_MODULE;
    return verb.run(input);
  }
  // An unknown verb is reported, then the usage follows with the usage exit code.
  std::fprintf(stderr, "ffgl-host: unknown verb \"%s\"\n\n", verbName.c_str());
  printUsage(stderr);
  return ffgl_host::kExitUsage;
}
