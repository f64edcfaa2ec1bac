#include <cstdio>
#include <memory>
#include <string>

#include "tools/ffgl-host/info/metadata_report.h"
#include "tools/ffgl-host/verbs.h"
#include "tools/hosting/host_session.h"

namespace ffgl_host {

int runInfo(const VerbInput& input) {
  if (input.arguments.size() > 1) {
    std::fprintf(stderr, "usage: ffgl-host info [module]\n");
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
