#include "tools/ffgl-host/check/section_worker.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

#include "tools/ffgl-host/check/check_options.h"
#include "tools/ffgl-host/check/check_report.h"
#include "tools/ffgl-host/check/code_probes.h"
#include "tools/isolation/crash_guard.h"
#include "tools/isolation/host_process_state.h"
#include "tools/ffgl-host/check/frame_checks.h"
#include "tools/ffgl-host/check/host_state_checks.h"
#include "tools/ffgl-host/check/isolated_call.h"
#include "tools/ffgl-host/check/record_checks.h"
#include "tools/ffgl-host/check/time_budget.h"
#include "tools/isolation/worker_channel.h"
#include "tools/isolation/worker_process.h"
#include "tools/hosting/gl_context.h"
#include "tools/hosting/host_session.h"
#include "tools/hosting/module_clock.h"

namespace ffgl_host {

namespace {

constexpr Section kSections[] = {Section::Record, Section::Codes, Section::Frames, Section::StrictCodes,
                                 Section::StrictStates};
// Long enough for a thread the module left running to wake into its unloaded code.
constexpr auto kAfterUnloading = std::chrono::milliseconds(50);
// How long threads of the module may take to end after code 2.
constexpr auto kThreadsEnding = std::chrono::milliseconds(200);

// Says the fields without allocating when they fit, as a worker must between a
// deleted instance and the call that uses it.
void say(std::initializer_list<std::string_view> fields) {
  char buffer[2048];
  const std::size_t length = channelLineInto(fields, buffer, sizeof buffer);
  if (length > 0) {
    sayToChecker(std::string_view(buffer, length));
  } else {
    sayToChecker(channelLine(std::vector<std::string>(fields.begin(), fields.end())));
  }
}

void sayStage(const std::string& stage) { say({"stage", stage}); }

// What a host's process must keep whatever a plugin does: its working directory,
// its standard streams, its limits, masks and free descriptors. Looked at after
// every call, so that the call that changed them is named.
class ProcessWatch {
 public:
  ProcessWatch() : directory_(workingDirectory()), streams_(closedStandardStreams()) {}

  void afterCall(ffgl::FFUInt32 code, CheckReport& report) {
    if (!directoryChanged_ && !workingDirectoryIs(directory_)) {
      directoryChanged_ = true;
      report.add(Outcome::Failure, "code " + std::to_string(code) +
                                       " changed the working directory of its host's process (from " + directory_ +
                                       " to " + workingDirectory() + ")");
    }
    if (!streamsClosed_ && closedStandardStreams() != streams_) {
      streamsClosed_ = true;
      report.add(Outcome::Failure, "code " + std::to_string(code) + " closed its host's " + closedStandardStreams());
    }
    for (const std::string& change : process_.changes()) {
      report.add(Outcome::Failure, "code " + std::to_string(code) + " " + change);
    }
  }

 private:
  std::string directory_, streams_;
  bool directoryChanged_ = false, streamsClosed_ = false;
  HostProcessWatch process_;
};

bool needsContext(Section section) { return section != Section::Record && section != Section::Codes; }

// An instance made and deinstantiated for one call with a deleted instance.
ffgl::FFInstanceID deletedInstance(const hosting::Host& host, const FrameCheckSize& size) {
  std::string error;
  const CrashStage stage("making and deleting an instance for the calls with a deleted one");
  std::unique_ptr<hosting::PluginInstance> instance = host.instantiate(size.width, size.height, error);
  if (!instance) return nullptr;
  const ffgl::FFInstanceID id = instance->id();
  instance->deinstantiate();
  return id;
}

void runChecks(Section section, const hosting::Host& host, const CheckOptions& options, CheckReport& report) {
  const TimeBudget budget(options.seconds);
  // The sections that compare runs answer the module's own clock reads with the
  // host's time, so that a plugin with a clock of its own repeats its frames.
  hosting::DrivenClocks clocks;
  if (section == Section::Frames || section == Section::StrictStates) {
    clocks = hosting::driveModuleClocks(host.module()->entryAddress());
  }
  switch (section) {
    case Section::Record:
      checkRecordAndTable(host.metadata(), report);
      say({"result", "described", "1"});
      break;
    case Section::Codes:
      probeCodes(*host.module(), host.metadata(), ProbeInstance{}, budget, options.verbose, report);
      break;
    case Section::Frames:
      say({"result", "repeat", checkFrames(host, options.size, clocks, budget, report) ? "1" : "0"});
      break;
    case Section::StrictCodes:
      probeCodes(*host.module(), host.metadata(),
                 ProbeInstance{[&host, &options] { return deletedInstance(host, options.size); }}, budget,
                 options.verbose, report);
      break;
    case Section::StrictStates:
      checkUnderHostStates(host, options.size, options.hostStates, budget, report);
      break;
  }
}

// Threads of the module must end by code 2: one still running then fails, and
// unloading the module's code under it makes it crash the worker, named by the
// stage. A thread may take a moment to end after code 2.
void deinitialiseAndUnload(std::unique_ptr<hosting::Host>& host, const std::vector<std::string>& threadsBefore,
                           const std::string& modulePath, CheckReport& report) {
  {
    const CrashStage stage("deinitialising the module (code 2)");
    host->module()->deinitialise();
  }
  const std::vector<std::string> left = moduleThreadsLeft(modulePath, threadsBefore, kThreadsEnding);
  if (!left.empty()) {
    report.add(Outcome::Failure, "the module left " + std::to_string(left.size()) + " thread" +
                                     (left.size() == 1 ? "" : "s") + " of its own running after code 2");
  }
  {
    const CrashStage stage("unloading the module");
    host.reset();
  }
  // Where no thread of the module is left, none can run into its unloaded code.
  if (left.empty() && seesThreads()) return;
  const CrashStage stage("the module was unloaded after code 2 (a thread of its own left running)");
  std::this_thread::sleep_for(kAfterUnloading);
}

[[noreturn]] void serve(Section section, const CheckOptions& options) {
  CheckReport report;
  report.sendTo([](const std::string& line) { sayToChecker(line); });
  tellStagesTo(sayStage);
  ProcessWatch watch;
  const hosting::CallWatcher sayCall = [&watch, &report](ffgl::FFUInt32 code, bool returned) {
    say({returned ? "returned" : "call", std::to_string(code)});
    if (returned) watch.afterCall(code, report);
  };
  std::string error;
  std::unique_ptr<hosting::GlContext> context;
  if (needsContext(section)) {
    context = hosting::createHeadlessContext(error);
    if (!context) report.add(Outcome::Failure, "no GL context for the frames: " + error);
  }
  const std::vector<std::string> threadsBefore = unnamedThreads();
  std::unique_ptr<hosting::Host> host;
  if (context || !needsContext(section)) {
    const CrashStage stage("loading the module and reading its record and table");
    host = hosting::Host::open(options.modulePath, error, sayCall);
    if (!host) report.add(Outcome::Failure, error);
  }
  if (host) {
    runChecks(section, *host, options, report);
    deinitialiseAndUnload(host, threadsBefore, options.modulePath, report);
  }
  std::fflush(nullptr);
  say({"done"});
  // The context is left to the process's end, as the module may have broken it.
  static_cast<void>(context.release());
  leaveWorker();
}

}  // namespace

const char* sectionWord(Section section) {
  switch (section) {
    case Section::Record:
      return "record";
    case Section::Codes:
      return "codes";
    case Section::Frames:
      return "frames";
    case Section::StrictCodes:
      return "strict-codes";
    case Section::StrictStates:
      return "strict-states";
  }
  return "";
}

int serveSection(const std::vector<std::string>& arguments) {
  // arguments: --worker SECTION MODULE OPTIONS... CHANNEL
  if (arguments.size() < 4 || !becomeWorker(arguments.back())) return kExitUsage;
  const Section* section = nullptr;
  for (const Section& candidate : kSections) {
    if (arguments[1] == sectionWord(candidate)) section = &candidate;
  }
  CheckOptions options;
  std::string error;
  VerbInput input;
  input.arguments.assign(arguments.begin() + 2, arguments.end() - 1);
  if (!section || !parseOptions(input, options, error)) return kExitUsage;
  endChildOnCrash();
  serve(*section, options);
}

}  // namespace ffgl_host
