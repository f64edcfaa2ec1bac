#include <cstdio>
#include <memory>
#include <string>

#include "tools/ffgl-host/info/metadata_report.h"
#include "tools/ffgl-host/verbs.h"
#include "tools/hosting/host_session.h"

namespace ffgl_host {

namespace {

constexpr const char* kUsage =
    "usage: ffgl-host info [module]\n"
    "\n"
    "Loads an FFGL 2.x module as a host does, without GL, and prints its information\n"
    "record and parameter table.\n";

}  // namespace

int runInfo(const VerbInput& input) {
  if (asksForHelp(input.arguments)) {
    std::fputs(kUsage, stdout);
    return kExitOk;
  }
  if (input.arguments.size() > 1 || (!input.arguments.empty() && input.arguments[0].rfind("-", 0) == 0)) {
    std::fputs(kUsage, stderr);
    return kExitUsage;
  }
  const std::string modulePath = input.arguments.empty() ? input.defaultModule : input.arguments[0];
  std::string error;
  const std::unique_ptr<hosting::Host> session = hosting::Host::open(modulePath, error);
  if (!session) {
    std::fprintf(stderr, "ffgl-host info: %s\n", error.c_str());
    return kExitFailure;
  }
  const std::string report = formatMetadataReport(modulePath, session->metadata());
  std::fwrite(report.data(), 1, report.size(), stdout);
  return kExitOk;
}

}  // namespace ffgl_host
