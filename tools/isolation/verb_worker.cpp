#include "tools/isolation/verb_worker.h"

#include <chrono>
#include <cstdio>
#include <exception>
#include <thread>

#include "tools/isolation/crash_guard.h"
#include "tools/isolation/worker_channel.h"
#include "tools/isolation/worker_process.h"

namespace ffgl_host {

namespace {

// How long threads of the module may take to end after code 2.
constexpr auto kThreadsEnding = std::chrono::milliseconds(200);
constexpr auto kThreadPoll = std::chrono::milliseconds(10);
// Long enough for a thread the module left running to wake into its unloaded code.
constexpr auto kAfterUnloading = std::chrono::milliseconds(50);

void say(const std::vector<std::string>& fields) { sayToChecker(channelLine(fields)); }

void sayStage(const std::string& stage) { say({"stage", stage}); }

// An exception out of a plugMain call reaches no handler of the host's: the
// worker says what it was before it ends.
[[noreturn]] void onTerminate() {
  std::string what;
  if (const std::exception_ptr thrown = std::current_exception()) {
    try {
      std::rethrow_exception(thrown);
    } catch (const std::exception& exception) {
      what = exception.what();
    } catch (...) {
      what = "not a std::exception";
    }
  }
  std::fflush(nullptr);
  say({"threw", what});
  leaveWorker();
}

// New threads with no name of their own.
std::vector<std::string> threadsLeft(const std::vector<std::string>& before) {
  std::vector<std::string> left;
  for (const std::string& thread : unnamedThreads()) {
    bool known = false;
    for (const std::string& old : before) known = known || old == thread;
    if (!known) left.push_back(thread);
  }
  return left;
}

}  // namespace

std::unique_ptr<VerbWorker> VerbWorker::become(const std::vector<std::string>& arguments) {
  // --in-worker TO FROM WORDS... CHANNEL
  if (arguments.size() < 4 || arguments[0] != kVerbWorkerOption || !becomeWorker(arguments.back())) return nullptr;
  std::unique_ptr<VerbWorker> worker(new VerbWorker);
  if (arguments[1] != "-" && !adoptPicturePipes(arguments[1], arguments[2], worker->fromHost_, worker->toHost_)) {
    return nullptr;
  }
  worker->words_.assign(arguments.begin() + 3, arguments.end() - 1);
  tellStagesTo(sayStage);
  std::set_terminate(onTerminate);
  endChildOnCrash();
  return worker;
}

std::unique_ptr<hosting::Host> VerbWorker::openModule(const std::string& path, std::string& error) {
  threadsBefore_ = unnamedThreads();
  const CrashStage stage("loading the module and reading its record and table");
  return hosting::Host::open(path, error, [](ffgl::FFUInt32 code, bool returned) {
    say({returned ? "returned" : "call", std::to_string(code)});
  });
}

void VerbWorker::print(const std::string& text) const { say({"out", text}); }

void VerbWorker::warn(const std::string& line) const { say({"err", line + "\n"}); }

void VerbWorker::tell(const std::vector<std::string>& fields) const { say(fields); }

void VerbWorker::fail(int exitCode, const std::string& message) const {
  std::fflush(nullptr);
  say({"fail", std::to_string(exitCode), message});
  leaveWorker();
}

void VerbWorker::finish(std::shared_ptr<hosting::PluginModule> module) const {
  if (module) {
    {
      const CrashStage stage("deinitialising the module (code 2)");
      if (module->initialised()) module->deinitialise();
    }
    std::vector<std::string> left = threadsLeft(threadsBefore_);
    for (auto waited = std::chrono::milliseconds(0); !left.empty() && waited < kThreadsEnding; waited += kThreadPoll) {
      std::this_thread::sleep_for(kThreadPoll);
      left = threadsLeft(threadsBefore_);
    }
    if (!left.empty()) {
      // Unloading the module under its thread would only crash the worker.
      std::fflush(nullptr);
      say({"threads", std::to_string(left.size())});
      leaveWorker();
    }
    {
      const CrashStage stage("unloading the module");
      module.reset();
    }
    // Where threads cannot be told apart, one the module left runs into its
    // unloaded code now, and crashes the worker in this stage.
    if (!seesThreads()) {
      const CrashStage stage(kUnloadedWithThreadStage);
      std::this_thread::sleep_for(kAfterUnloading);
    }
  }
  std::fflush(nullptr);
  say({"done"});
  leaveWorker();
}

}  // namespace ffgl_host
