// A verb's side in its worker process (verb_supervisor.h is the host's): the
// module loaded and driven here, every plugMain call and stage told to the host on
// the worker's channel, what the verb prints handed to the host to print, and at
// the end the module deinitialised and unloaded as a host does, so that a thread
// the plugin left running, or an exception it let out of a call, is named.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tools/hosting/host_session.h"
#include "tools/hosting/plugin_module.h"
#include "tools/isolation/picture_pipe.h"

namespace ffgl_host {

// The hidden words a verb's worker is started with:
// `VERB --in-worker TO FROM WORDS... CHANNEL`, TO and FROM the picture pipes' ends or "-".
constexpr const char* kVerbWorkerOption = "--in-worker";

// The stage a worker is in once it has unloaded a module that left a thread
// running: a crash now is that thread's.
constexpr const char* kUnloadedWithThreadStage =
    "the module was unloaded after code 2 (a thread of its own left running)";

class VerbWorker {
 public:
  // From the words after the verb, `--in-worker TO FROM WORDS... CHANNEL`: null
  // when they are no worker's (the verb then answers as to a wrong option).
  static std::unique_ptr<VerbWorker> become(const std::vector<std::string>& arguments);

  // The verb's own words, as the user gave them.
  const std::vector<std::string>& words() const { return words_; }
  BulkEnd& picturesFromHost() { return fromHost_; }
  BulkEnd& picturesToHost() { return toHost_; }

  // Loads, initialises and describes the module as hosting::Host::open does, every
  // call told to the host from the first one on. Threads running now are the
  // host's: a verb makes its GL context first, as the driver starts threads of its own.
  std::unique_ptr<hosting::Host> openModule(const std::string& path, std::string& error);

  // What the verb prints: `text` to its standard output, a line to its error stream.
  void print(const std::string& text) const;
  void warn(const std::string& line) const;
  // A message of the verb's own for its host.
  void tell(const std::vector<std::string>& fields) const;
  // The verb failed in a way of its own (a parameter the plugin lacks, a frame it
  // refused): the host prints "ffgl-host VERB: MESSAGE" and exits with `exitCode`.
  [[noreturn]] void fail(int exitCode, const std::string& message) const;
  // The run is over: `module`, which nothing else may hold any more, is
  // deinitialised and unloaded, threads it left running are looked for, and the
  // worker ends.
  [[noreturn]] void finish(std::shared_ptr<hosting::PluginModule> module) const;

 private:
  VerbWorker() = default;

  std::vector<std::string> words_;
  BulkEnd fromHost_, toHost_;
  std::vector<std::string> threadsBefore_;
};

// Whether a verb's words start a worker's.
inline bool isVerbWorker(const std::vector<std::string>& arguments) {
  return !arguments.empty() && arguments[0] == kVerbWorkerOption;
}

}  // namespace ffgl_host
