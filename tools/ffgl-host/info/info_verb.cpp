#include <cstdio>
#include <memory>
#include <string>

#include "tools/ffgl-host/info/metadata_report.h"
#include "tools/ffgl-host/verbs.h"
#include "tools/hosting/host_session.h"
#include "tools/isolation/plugin_faults.h"
#include "tools/isolation/verb_supervisor.h"
#include "tools/isolation/verb_worker.h"

namespace ffgl_host {

namespace {

constexpr const char* kUsage =
    "usage: ffgl-host info [module]\n"
    "\n"
    "Loads an FFGL 2.x module as a host does, without GL, and prints its information\n"
    "record and parameter table.\n"
    "Exit codes: 0 printed, 1 the module does not load as an FFGL 2.x plugin, 2 bad arguments.\n";

bool badWords(const std::vector<std::string>& words) {
  return words.size() > 1 || (!words.empty() && words[0].rfind("-", 0) == 0);
}

// In the worker: the module loaded and described, its report handed to the host.
int serveInfo(const VerbInput& input) {
  const std::unique_ptr<VerbWorker> worker = VerbWorker::become(input.arguments);
  if (!worker || badWords(worker->words())) return kExitUsage;
  const std::string modulePath = worker->words().empty() ? input.defaultModule : worker->words()[0];
  std::string error;
  std::unique_ptr<hosting::Host> session = worker->openModule(modulePath, error);
  if (!session) worker->fail(kExitFailure, error);
  worker->print(formatMetadataReport(modulePath, session->metadata()));
  std::shared_ptr<hosting::PluginModule> module = session->module();
  session.reset();
  worker->finish(std::move(module));
}

}  // namespace

int runInfo(const VerbInput& input) {
  if (isVerbWorker(input.arguments)) return serveInfo(input);
  if (asksForHelp(input.arguments)) {
    std::printf("%s\n%s", kUsage, kPluginFaultsHelp);
    return kExitOk;
  }
  if (badWords(input.arguments)) {
    std::fputs(kUsage, stderr);
    return kExitUsage;
  }
  VerbWorkerLaunch launch;
  launch.verb = "info";
  launch.words = input.arguments;
  return finishVerb("info", runVerbWorker(launch));
}

}  // namespace ffgl_host
