// What a child of the checker does for each kind of isolated request:
//   code CODE none ...    one plugMain call with no instance, as a describing host makes it
//   code CODE stale ...   the same call with an instance the module has deinstantiated
#include <memory>
#include <string>

#include "tools/ffgl-host/check/code_probes.h"
#include "tools/ffgl-host/check/isolated_call.h"
#include "tools/hosting/gl_context.h"
#include "tools/hosting/host_session.h"

namespace ffgl_host {

namespace {

constexpr std::uint32_t kStaleWidth = 64, kStaleHeight = 36;

// A child that does not share the checker's memory makes and deletes an instance
// of its own. The context is left current until the process ends, as a host's
// context outlives the calls it makes, so it is released rather than destroyed.
ffgl::FFInstanceID ownStaleInstance(const hosting::Host& host, const SayFunction& say) {
  std::string error;
  std::unique_ptr<hosting::GlContext> context = hosting::createHeadlessContext(error);
  std::unique_ptr<hosting::PluginInstance> instance;
  if (context) instance = host.instantiate(kStaleWidth, kStaleHeight, error);
  if (!instance) {
    say("no instance " + error);
    return nullptr;
  }
  const ffgl::FFInstanceID id = instance->id();
  instance->deinstantiate();
  static_cast<void>(context.release());
  return id;
}

}  // namespace

std::string isolatedStage(const IsolatedRequest& request) {
  const std::vector<std::string>& words = request.words;
  if (words.size() < 3 || words[0] != "code") return "a call in a child process";
  return "code " + words[1] + (words[2] == "stale" ? " with a deleted instance" : " with no instance") +
         ", in a child process of its own";
}

bool takeServed(IsolatedResult& result) {
  const std::string last = std::string(kServedLine) + "\n";
  if (result.said.size() < last.size() ||
      result.said.compare(result.said.size() - last.size(), last.size(), last) != 0) {
    return false;
  }
  result.said.erase(result.said.size() - last.size());
  return true;
}

void serveIsolatedRequest(const IsolatedRequest& request, bool parentMemory, const SayFunction& say) {
  if (request.words.empty()) return;
  const bool useLoaded = parentMemory && request.loaded && request.words[0] == "code";
  std::string error;
  const std::unique_ptr<hosting::Host> host = useLoaded ? nullptr : hosting::Host::open(request.modulePath, error);
  if ((!useLoaded && !host) || request.words[0] != "code" || request.words.size() < 3) return;
  const hosting::PluginModule& module = useLoaded ? *request.loaded : *host->module();
  ffgl::FFInstanceID instance = nullptr;
  if (request.words[2] == "stale") {
    instance = parentMemory ? request.deleted : ownStaleInstance(*host, say);
    if (!instance) return;
  }
  serveCodeProbe(module, request.words, instance, say);
}

}  // namespace ffgl_host
