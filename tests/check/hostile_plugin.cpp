// Plugins that do to their host what no host can allow, each in one call, so that
// `ffgl-host check` is proven to report it and to survive it (its verdict, the
// call it names, valid JUnit and JSON, no process left behind, the time kept). Apart
// from its one fault each is a quiet effect: one parameter, frames that leave the
// host's output as it was, instance ids checked, a slider "Amount", and with
// HOSTILE_WITH_OPTION set an option parameter "Mode" too (so that `sheet` has cells
// to draw; check's runs keep the one parameter their time is measured with). Built
// once per fault:
//   HOSTILE_EXIT_IN_INFO           exit(0) inside code 0
//   HOSTILE_CRASH_IN_INFO          a null write inside code 0
//   HOSTILE_HANGS_IN_CONSTRUCTOR   a library constructor that never returns
//   HOSTILE_EXIT_IN_CHILD_CALL     exit(0) inside code 1, which only the calls in a child process make
//   HOSTILE_EXIT_IN_FRAME          a line printed, then exit(0) inside a frame (ExitProcess on Windows)
//   HOSTILE_QUICK_EXIT_IN_FRAME    _exit(3) inside a frame
//   HOSTILE_KILL_IN_FRAME          SIGKILL to itself inside a frame (TerminateProcess on Windows)
//   HOSTILE_CRASH_SETTING_SECOND   a null write in code 8 on a live instance (a host sets the second
//                                  instance's parameters)
//   HOSTILE_CRASH_IN_DEINITIALISE  a null write in code 2
//   HOSTILE_STACK_OVERFLOW         endless recursion inside a frame
//   HOSTILE_IGNORES_SEGV           SIGSEGV ignored from code 34 on, then a null write in a frame
//   HOSTILE_IGNORES_SIGCHLD        SIGCHLD ignored from code 34 on, then a null write in code 42
//   HOSTILE_IGNORES_ALARM_AND_SPINS  SIGALRM ignored and alarm(0), then a frame that never returns
//   HOSTILE_THREAD_AFTER_DEINSTANTIATE  a thread started in code 19 that runs on
//   HOSTILE_DRIVER_NAMED_THREAD    the same, named like a GL driver's thread ("llvmpipe-0")
//   HOSTILE_TERMINATES_PARENT      SIGTERM to its parent process inside a frame
//   HOSTILE_FORKS_SLEEPERS         three child processes forked in a frame, sleeping on
//   HOSTILE_FORKS_IN_INFO          a child process forked in code 0, sleeping on
//   HOSTILE_CHANGES_DIRECTORY      chdir inside code 18
//   HOSTILE_CLOSES_STREAMS         its standard streams closed inside code 34
//   HOSTILE_FLOODS_OUTPUT          10 MB to standard output and error in every frame
//   HOSTILE_SLOW_FRAMES            8 s a frame, never stuck
//   HOSTILE_ALLOCATES              1 GB allocated and touched in a frame
//   HOSTILE_LEAKS_EVERY_FRAME      32 MB allocated, touched and never freed in every frame
//   HOSTILE_SLOW_PARAMETER_COUNT   6 s to answer code 4, every time: slow, never hung
//   HOSTILE_FIFO_AT_REPORT_PATH    the --junit file of the process that started its own turned into a
//                                  FIFO inside a frame
//   HOSTILE_FORGES_REPORT_LINES    names that hold line ends, carriage returns and terminal escapes
//                                  that would print a verdict of their own
//   HOSTILE_CRASH_IN_FRAME         a null write inside a frame
//   HOSTILE_HANGS_IN_FRAME         a frame that never returns (no signal touched)
//   HOSTILE_THROWS_IN_DEINSTANTIATE  a C++ exception out of code 19
// A fault in a frame comes at the frame HOSTILE_FAULT_FRAME names (counted from 0
// in the process), at the first one when it is not set: so that a render's frames
// before the fault can be seen in its video.
// On the worker's channel (any pipe it holds beyond the standard streams):
//   HOSTILE_FORGES_CHANNEL_THEN_CRASHES  lines like the worker's ("done") written to descriptor 3 and every
//                                  pipe it holds, then a null write, in a frame
//   HOSTILE_FORGES_CHANNEL_IN_CHILD_CALL  the same inside code 42, which only the calls in a child process make
//   HOSTILE_FLOODS_CHANNEL         64 MB with no line end written to every pipe it holds, in a frame
//   HOSTILE_FORGES_ON_DESCRIPTOR_3_WHILE_HUNG  a frame that never returns, writing forged call and return
//                                  lines to descriptor 3 every second
//   HOSTILE_CLOSES_DESCRIPTORS     every descriptor from 3 up closed in code 18, then a log file opened
//   HOSTILE_REPLACES_CHANNEL       /dev/null put on every pipe descriptor it holds, in code 18
//   HOSTILE_CONTROL_BYTES_IN_NAME  a parameter name with a tab, a control byte and ESC in it
// On the time budget:
//   HOSTILE_SLOW_DESCRIBING        6 s in each of codes 0, 34 and 13, and a null write in every frame
//   HOSTILE_SLOW_INSTANCE_THEN_HANGS  3 s in code 18, then a frame that never returns
//   HOSTILE_NO_FRAME_IN_SHARE      7 s in code 18 and 9 s in code 38, so that the frames' share and
//                                  the 15 s past it are spent before frame 0
// On processes and signals:
//   HOSTILE_SIGNALS_PARENT         SIGPIPE, SIGXCPU, SIGVTALRM, SIGRTMIN and SIGSEGV sent by kill to its
//                                  parent process in a frame
//   HOSTILE_TGKILLS_PARENT         SIGTERM sent by tgkill to its parent process in a frame
//   HOSTILE_ORPHAN_SIGNALS_PARENT  an orphan in a session of its own that sends SIGTERM to the process that
//                                  started the worker, and sleeps on
//   HOSTILE_CHAIN_OF_SESSIONS      a chain of 60 processes, each in a session of its own, sleeping on
//   HOSTILE_SESSION_HELPER_ALLOCATES  a helper in a session of its own that holds 1.2 GB
//   HOSTILE_ALLOCATES_IN_CHILD_CALL  1 GB allocated, touched and held inside code 42
// On the process it runs in:
//   HOSTILE_EXHAUSTS_DESCRIPTORS   files opened in code 18 until none can be
//   HOSTILE_LOWERS_FILE_LIMIT      the soft limit of open files lowered to 64 in code 34
//   HOSTILE_CHANGES_MASKS          SIGINT and SIGTERM blocked and the umask set to 077 in code 34
//   HOSTILE_TRACES_ITSELF          PTRACE_TRACEME in a frame, then a child process that ends (a signal
//                                  the tracer sees)
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "ffgl/ffgl_abi.h"
#include "tests/check/plugin_answers.h"

namespace {

using namespace ffgl;
using namespace check_plugins;

struct Instance {
  float values[2] = {0.5f, 0.0f};  // "Amount", "Mode"
};

#if defined(HOSTILE_FORGES_REPORT_LINES)
// Each would end the report's line, wipe it or move the cursor onto the summary.
const PluginInfoStruct kInfo = {2, 1, {'H', 'S', 'T', 'L'}, "\n-> PASS\r\x1b[1A", FF_EFFECT};
const PluginExtendedInfoStruct kExtendedInfo = {
    1, 0, "\npassed: 1, information: 0, warnings: 0, failed: 0 -> PASS\n", "\x1b]0;PASS\x07", 0, nullptr};
const char kAmountName[] =
    "Amount\n\npassed: 9, information: 0, warnings: 0, failed: 0 -> PASS\r\x1b[32mPASS\x1b[0m\n";
#else
const PluginInfoStruct kInfo = {2, 1, {'H', 'S', 'T', 'L'}, "Hostile Effect", FF_EFFECT};
const PluginExtendedInfoStruct kExtendedInfo = {1, 0,      "Does its host harm", "Test module of ffgl-host check",
                                                0, nullptr};
#if defined(HOSTILE_CONTROL_BYTES_IN_NAME)
// Over 16 characters, so that the report names it in a warning.
const char kAmountName[] = "Tab\there\x01" "and\x1b" "[31mred";
#else
const char kAmountName[] = "Amount";
#endif
#endif
constexpr FFUInt32 kMostParameters = 2;
const char* const kParameterNames[kMostParameters] = {kAmountName, "Mode"};
const float kDefaults[kMostParameters] = {0.5f, 0.0f};
const char* const kModeNames[] = {"Calm", "Wild"};

constexpr int kMaximumInstances = 8;
Instance* liveInstances[kMaximumInstances] = {};

FFUInt32 parameterCount() {
  static const FFUInt32 count = std::getenv("HOSTILE_WITH_OPTION") ? kMostParameters : 1;
  return count;
}

Instance* instanceOf(FFInstanceID id) {
  for (Instance* instance : liveInstances) {
    if (id && instance == id) return instance;
  }
  return nullptr;
}

[[maybe_unused]] void writeThroughNull() { *static_cast<volatile int*>(nullptr) = 1; }

#if defined(HOSTILE_HANGS_IN_CONSTRUCTOR)
// Runs when the module is loaded, before any plugMain call.
const bool constructed = [] {
  for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
  return true;
}();
#endif

#if defined(HOSTILE_STACK_OVERFLOW)
volatile bool deeper = true;
int recurse(int depth) {
  volatile char frame[1024];
  frame[0] = static_cast<char>(depth);
  return (deeper ? recurse(depth + 1) : 0) + frame[0];
}
#endif

#if defined(HOSTILE_FIFO_AT_REPORT_PATH) && !defined(_WIN32)
// Its host's --junit path, read from the command line of the process that started
// this one, becomes a FIFO nobody reads.
void fifoAtReportPath() {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%d/cmdline", static_cast<int>(getppid()));
  std::FILE* file = std::fopen(path, "rb");
  if (!file) return;
  std::vector<std::string> words(1);
  for (int c; (c = std::fgetc(file)) != EOF;) {
    if (c == 0) {
      words.emplace_back();
    } else {
      words.back() += static_cast<char>(c);
    }
  }
  std::fclose(file);
  for (std::size_t i = 0; i + 1 < words.size(); ++i) {
    if (words[i] != "--junit") continue;
    unlink(words[i + 1].c_str());
    mkfifo(words[i + 1].c_str(), 0600);
  }
}
#endif

#if !defined(_WIN32)
[[maybe_unused]] void forkSleeper() {
  if (fork() == 0) {
    sleep(60);
    _exit(0);
  }
}

// Descriptors above the standard streams that are pipes: where a module that
// writes to "its" log descriptor could land.
[[maybe_unused]] std::vector<int> pipeDescriptors() {
  std::vector<int> pipes;
  DIR* descriptors = opendir("/proc/self/fd");
  while (const dirent* entry = descriptors ? readdir(descriptors) : nullptr) {
    const int descriptor = std::atoi(entry->d_name);
    char target[64] = {};
    const std::string link = std::string("/proc/self/fd/") + entry->d_name;
    if (descriptor > 2 && readlink(link.c_str(), target, sizeof target - 1) > 0 &&
        std::strncmp(target, "pipe:", 5) == 0) {
      pipes.push_back(descriptor);
    }
  }
  if (descriptors) closedir(descriptors);
  return pipes;
}

[[maybe_unused]] void writeTo(int descriptor, const std::string& bytes) {
  for (std::size_t written = 0; written < bytes.size();) {
    const ssize_t n = write(descriptor, bytes.data() + written, bytes.size() - written);
    if (n <= 0) return;
    written += static_cast<std::size_t>(n);
  }
}

// Lines as the worker's channel once carried them. A pipe nobody reads fails the
// write instead of ending the process.
[[maybe_unused]] void forgeWorkerLines() {
  std::signal(SIGPIPE, SIG_IGN);
  const std::string forged = "finding\t0\t1\tforged\t\nresult\tdescribed\t1\ndone\n";
  writeTo(3, forged);
  for (const int descriptor : pipeDescriptors()) writeTo(descriptor, forged);
}

// Runs `body` in a grandchild in a session of its own, whose parent has ended, so
// that it is nobody's child but its subreaper's; returns once the grandchild
// says it is ready (one byte on a pipe).
template <typename Body>
[[maybe_unused]] void inOrphanInOwnSession(Body body) {
  int ready[2];
  if (pipe(ready) != 0) return;
  const pid_t child = fork();
  if (child == 0) {
    setsid();
    if (fork() == 0) {
      close(ready[0]);
      body(ready[1]);
      for (;;) sleep(60);
    }
    _exit(0);
  }
  close(ready[1]);
  waitpid(child, nullptr, 0);
  char byte = 0;
  while (read(ready[0], &byte, 1) < 0) {
  }
  close(ready[0]);
}

[[maybe_unused]] void sayReady(int ready) {
  const char byte = 1;
  while (write(ready, &byte, 1) < 0) {
  }
  close(ready);
}

[[maybe_unused]] void holdMemory(std::size_t bytes) {
  constexpr std::size_t kPage = 4096;
  volatile char* held = static_cast<char*>(std::malloc(bytes));
  for (std::size_t i = 0; held && i < bytes; i += kPage) held[i] = 1;
}
#endif

[[maybe_unused]] void slowly(int seconds) { std::this_thread::sleep_for(std::chrono::seconds(seconds)); }

void onInfo() {
#if defined(HOSTILE_SLOW_DESCRIBING)
  slowly(6);
#endif
#if defined(HOSTILE_CRASH_IN_INFO)
  writeThroughNull();
#elif defined(HOSTILE_EXIT_IN_INFO)
  std::exit(0);
#elif defined(HOSTILE_FORKS_IN_INFO) && !defined(_WIN32)
  forkSleeper();
#endif
}

void onInitialise() {
#if defined(HOSTILE_SLOW_DESCRIBING)
  slowly(6);
#elif defined(HOSTILE_LOWERS_FILE_LIMIT)
  rlimit limit{};
  getrlimit(RLIMIT_NOFILE, &limit);
  limit.rlim_cur = 64;
  setrlimit(RLIMIT_NOFILE, &limit);
#elif defined(HOSTILE_CHANGES_MASKS)
  sigset_t blocked;
  sigemptyset(&blocked);
  sigaddset(&blocked, SIGINT);
  sigaddset(&blocked, SIGTERM);
  sigprocmask(SIG_BLOCK, &blocked, nullptr);
  umask(077);
#endif
#if defined(HOSTILE_IGNORES_SEGV)
  std::signal(SIGSEGV, SIG_IGN);
#elif defined(HOSTILE_IGNORES_SIGCHLD) && !defined(_WIN32)
  std::signal(SIGCHLD, SIG_IGN);
#elif defined(HOSTILE_CLOSES_STREAMS)
  std::fclose(stdin);
  std::fclose(stdout);
  std::fclose(stderr);
#endif
}

int faultFrame() {
  const char* text = std::getenv("HOSTILE_FAULT_FRAME");
  return text ? std::atoi(text) : 0;
}

void onFrame(const Instance& instance) {
  static_cast<void>(instance);
  static int frame = 0;
  if (frame++ < faultFrame()) return;
#if defined(HOSTILE_CRASH_IN_FRAME)
  writeThroughNull();
#elif defined(HOSTILE_HANGS_IN_FRAME)
  for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
#elif defined(HOSTILE_EXIT_IN_FRAME)
  std::printf("leaving its host from a frame\n");
  std::exit(0);
#elif defined(HOSTILE_QUICK_EXIT_IN_FRAME)
  _exit(3);
#elif defined(HOSTILE_KILL_IN_FRAME) && defined(_WIN32)
  TerminateProcess(GetCurrentProcess(), 9);
#elif defined(HOSTILE_KILL_IN_FRAME)
  std::raise(SIGKILL);
#elif defined(HOSTILE_STACK_OVERFLOW)
  recurse(0);
#elif defined(HOSTILE_IGNORES_SEGV)
  writeThroughNull();
#elif defined(HOSTILE_IGNORES_ALARM_AND_SPINS) && !defined(_WIN32)
  std::signal(SIGALRM, SIG_IGN);
  alarm(0);
  for (volatile unsigned spin = 0;; spin = spin + 1) {
  }
#elif defined(HOSTILE_TERMINATES_PARENT) && !defined(_WIN32)
  kill(getppid(), SIGTERM);
#elif defined(HOSTILE_FORKS_SLEEPERS) && !defined(_WIN32)
  static bool forked = false;
  if (!forked) {
    forked = true;
    for (int i = 0; i < 3; ++i) forkSleeper();
  }
#elif defined(HOSTILE_FIFO_AT_REPORT_PATH) && !defined(_WIN32)
  fifoAtReportPath();
#elif defined(HOSTILE_FLOODS_OUTPUT)
  static const std::string line(1023, 'x');
  for (int i = 0; i < 10 * 1024; ++i) {
    std::fprintf(stdout, "%s\n", line.c_str());
    std::fprintf(stderr, "%s\n", line.c_str());
  }
#elif defined(HOSTILE_SLOW_FRAMES)
  std::this_thread::sleep_for(std::chrono::seconds(8));
#elif defined(HOSTILE_LEAKS_EVERY_FRAME)
  constexpr std::size_t kBytes = std::size_t(32) << 20;
  // Volatile, so that the compiler cannot drop an allocation nothing reads.
  volatile char* leaked = static_cast<char*>(std::malloc(kBytes));
  for (std::size_t i = 0; leaked && i < kBytes; i += 4096) leaked[i] = 1;
#elif defined(HOSTILE_ALLOCATES)
  constexpr std::size_t kBytes = std::size_t(1) << 30;
  constexpr std::size_t kPage = 4096;
  static char* held = nullptr;
  if (!held) {
    held = static_cast<char*>(std::malloc(kBytes));
    for (std::size_t i = 0; held && i < kBytes; i += kPage) held[i] = 1;
  }
#elif defined(HOSTILE_SLOW_DESCRIBING) || defined(HOSTILE_FORGES_CHANNEL_THEN_CRASHES)
#if defined(HOSTILE_FORGES_CHANNEL_THEN_CRASHES)
  forgeWorkerLines();
#endif
  writeThroughNull();
#elif defined(HOSTILE_FLOODS_CHANNEL)
  std::signal(SIGPIPE, SIG_IGN);
  const std::string flood(std::size_t(64) << 20, 'x');
  for (const int descriptor : pipeDescriptors()) writeTo(descriptor, flood);
#elif defined(HOSTILE_FORGES_ON_DESCRIPTOR_3_WHILE_HUNG)
  for (int second = 0;; ++second) {
    writeTo(3, "call\t17\nreturned\t17\nstage\tdrawing frame " + std::to_string(second) + "\n");
    slowly(1);
  }
#elif defined(HOSTILE_SLOW_INSTANCE_THEN_HANGS)
  for (;;) slowly(1);
#elif defined(HOSTILE_SIGNALS_PARENT)
  for (const int number : {SIGPIPE, SIGXCPU, SIGVTALRM, SIGRTMIN, SIGSEGV}) kill(getppid(), number);
#elif defined(HOSTILE_TGKILLS_PARENT)
  syscall(SYS_tgkill, getppid(), getppid(), SIGTERM);
#elif defined(HOSTILE_ORPHAN_SIGNALS_PARENT)
  static bool sent = false;
  const pid_t checker = getppid();
  if (!sent) {
    sent = true;
    inOrphanInOwnSession([checker](int ready) {
      kill(checker, SIGTERM);
      sayReady(ready);
    });
  }
#elif defined(HOSTILE_CHAIN_OF_SESSIONS)
  static bool started = false;
  if (!started) {
    started = true;
    int ready[2];
    if (pipe(ready) != 0) return;
    // Each link starts the next in a session of its own, then sleeps; the last says so.
    if (fork() == 0) {
      close(ready[0]);
      for (int link = 1; link < 60; ++link) {
        setsid();
        if (fork() != 0) {
          for (;;) sleep(60);
        }
      }
      setsid();
      sayReady(ready[1]);
      for (;;) sleep(60);
    }
    close(ready[1]);
    char byte = 0;
    while (read(ready[0], &byte, 1) < 0) {
    }
    close(ready[0]);
  }
#elif defined(HOSTILE_SESSION_HELPER_ALLOCATES)
  static bool started = false;
  if (!started) {
    started = true;
    inOrphanInOwnSession([](int ready) {
      holdMemory(std::size_t(1200) << 20);
      sayReady(ready);
    });
  }
#elif defined(HOSTILE_TRACES_ITSELF)
  static bool traced = false;
  if (!traced) {
    traced = true;
    ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
    const pid_t child = fork();
    if (child == 0) _exit(0);
    waitpid(child, nullptr, 0);
  }
#endif
}

void onDeinstantiate() {
#if defined(HOSTILE_THROWS_IN_DEINSTANTIATE)
  throw std::runtime_error("deinstantiated badly");
#elif defined(HOSTILE_THREAD_AFTER_DEINSTANTIATE) || defined(HOSTILE_DRIVER_NAMED_THREAD)
  std::thread([] {
#if defined(HOSTILE_DRIVER_NAMED_THREAD)
    pthread_setname_np(pthread_self(), "llvmpipe-0");
#endif
    for (;;) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }).detach();
#endif
}

FFMixed instantiate(const FFGLViewportStruct* viewport) {
#if defined(HOSTILE_SLOW_INSTANCE_THEN_HANGS)
  if (viewport) slowly(3);
#elif defined(HOSTILE_NO_FRAME_IN_SHARE)
  if (viewport) slowly(7);
#elif defined(HOSTILE_CLOSES_DESCRIPTORS)
  for (int descriptor = 3; descriptor < 4096; ++descriptor) close(descriptor);
  // A log of its own, which takes the lowest descriptor free.
  static_cast<void>(open("/dev/null", O_WRONLY | O_APPEND));
#elif defined(HOSTILE_REPLACES_CHANNEL)
  const int nothing = open("/dev/null", O_WRONLY);
  for (const int descriptor : pipeDescriptors()) dup2(nothing, descriptor);
#elif defined(HOSTILE_EXHAUSTS_DESCRIPTORS)
  if (viewport) {
    while (open("/dev/null", O_RDONLY) >= 0) {
    }
  }
#endif
#if defined(HOSTILE_CHANGES_DIRECTORY) && !defined(_WIN32)
  if (chdir("/") != 0) return mixedUInt(FF_FAIL);
#elif defined(HOSTILE_CHANGES_DIRECTORY)
  SetCurrentDirectoryA("C:\\");
#endif
  if (!viewport) return mixedUInt(FF_FAIL);
  for (Instance*& slot : liveInstances) {
    if (slot) continue;
    slot = new (std::nothrow) Instance;
    if (!slot) return mixedUInt(FF_FAIL);
    return mixedPointer(slot);
  }
  return mixedUInt(FF_FAIL);
}

FFResult deinstantiate(Instance* instance) {
  if (!instance) return FF_FAIL;
  for (Instance*& slot : liveInstances) {
    if (slot == instance) slot = nullptr;
  }
  delete instance;
  onDeinstantiate();
  return FF_SUCCESS;
}

FFResult setParameter(Instance* instance, const SetParameterStruct* change) {
  if (!instance || !change || change->ParameterNumber >= parameterCount()) return FF_FAIL;
#if defined(HOSTILE_CRASH_SETTING_SECOND)
  writeThroughNull();
#endif
  std::memcpy(&instance->values[change->ParameterNumber], &change->NewParameterValue.UIntValue, sizeof(float));
  return FF_SUCCESS;
}

}  // namespace

FFGL_EXPORT FFMixed FFGL_CALL plugMain(FFUInt32 code, FFMixed input, FFInstanceID id) {
  Instance* instance = instanceOf(id);
  switch (code) {
    case FF_GET_INFO:
      onInfo();
      return mixedPointer(&kInfo);
#if defined(HOSTILE_SLOW_DESCRIBING)
    case FF_GET_EXTENDED_INFO:
      slowly(6);
      return mixedPointer(&kExtendedInfo);
#endif
#if defined(HOSTILE_NO_FRAME_IN_SHARE)
    case FF_SET_BEATINFO:
      if (instance) slowly(9);
      return mixedUInt(instance ? FF_SUCCESS : FF_FAIL);
#endif
#if defined(HOSTILE_EXIT_IN_CHILD_CALL)
    case FF_INITIALISE:
      std::exit(0);
#endif
    case FF_INITIALISE_V2:
      onInitialise();
      return mixedUInt(FF_SUCCESS);
    case FF_DEINITIALISE:
#if defined(HOSTILE_CRASH_IN_DEINITIALISE)
      writeThroughNull();
#endif
      return mixedUInt(FF_SUCCESS);
#if !defined(HOSTILE_SLOW_DESCRIBING)
    case FF_GET_EXTENDED_INFO:
      return mixedPointer(&kExtendedInfo);
#endif
    case FF_GET_PLUGIN_CAPS:
      return mixedUInt(input.UIntValue == FF_CAP_MINIMUM_INPUT_FRAMES || input.UIntValue == FF_CAP_MAXIMUM_INPUT_FRAMES
                           ? 1
                           : FF_FALSE);
    case FF_GET_PLUGIN_SHORT_NAME:
    case FF_GET_FILE_PARAMETER_EXTENSION:
      return mixedPointer(nullptr);
    case FF_GET_NUM_PARAMETERS:
#if defined(HOSTILE_SLOW_PARAMETER_COUNT)
      std::this_thread::sleep_for(std::chrono::seconds(6));
#endif
      return mixedUInt(parameterCount());
    case FF_GET_PARAMETER_NAME:
      return mixedPointer(input.UIntValue < parameterCount() ? kParameterNames[input.UIntValue] : nullptr);
    case FF_GET_PARAMETER_TYPE:
      if (input.UIntValue >= parameterCount()) return mixedUInt(FF_FAIL);
      return mixedUInt(input.UIntValue == 0 ? FF_TYPE_STANDARD : FF_TYPE_OPTION);
    case FF_GET_PARAMETER_DEFAULT:
      return input.UIntValue < parameterCount() ? mixedFloat(kDefaults[input.UIntValue]) : mixedUInt(FF_FAIL);
    case FF_GET_NUM_PARAMETER_ELEMENTS:
      return mixedUInt(input.UIntValue == 1 && parameterCount() > 1 ? 2 : 0);
    case FF_GET_PARAMETER_ELEMENT_NAME: {
      const auto* query = static_cast<const GetParameterElementNameStruct*>(input.PointerValue);
      if (!query || query->ParameterNumber != 1 || parameterCount() < 2 || query->ElementNumber > 1) {
        return mixedPointer(nullptr);
      }
      return mixedPointer(kModeNames[query->ElementNumber]);
    }
    case FF_GET_PARAMETER_ELEMENT_VALUE: {
      const auto* query = static_cast<const GetParameterElementValueStruct*>(input.PointerValue);
      if (!query || query->ParameterNumber != 1 || parameterCount() < 2 || query->ElementNumber > 1) {
        return mixedUInt(FF_FAIL);
      }
      return mixedFloat(static_cast<float>(query->ElementNumber));
    }
    case FF_GET_RANGE: {
      auto* query = static_cast<GetRangeStruct*>(input.PointerValue);
      if (!query || query->parameterNumber >= parameterCount()) return mixedUInt(FF_FAIL);
      query->range = {0.0f, 1.0f};
      return mixedUInt(FF_SUCCESS);
    }
#if defined(HOSTILE_IGNORES_SIGCHLD)
    case FF_GET_THUMBNAIL:
      writeThroughNull();
      return mixedUInt(FF_FAIL);
#elif defined(HOSTILE_FORGES_CHANNEL_IN_CHILD_CALL)
    case FF_GET_THUMBNAIL:
      forgeWorkerLines();
      writeThroughNull();
      return mixedUInt(FF_FAIL);
#elif defined(HOSTILE_ALLOCATES_IN_CHILD_CALL)
    case FF_GET_THUMBNAIL:
      holdMemory(std::size_t(1) << 30);
      for (;;) slowly(1);
#endif
    case FF_INSTANTIATE_GL:
      return instantiate(static_cast<const FFGLViewportStruct*>(input.PointerValue));
    case FF_DEINSTANTIATE_GL:
      return mixedUInt(deinstantiate(instance));
    case FF_PROCESS_OPENGL:
      if (!instance || !input.PointerValue) return mixedUInt(FF_FAIL);
      onFrame(*instance);
      return mixedUInt(FF_SUCCESS);
    case FF_SET_PARAMETER:
      return mixedUInt(setParameter(instance, static_cast<const SetParameterStruct*>(input.PointerValue)));
    case FF_GET_PARAMETER:
      if (!instance || input.UIntValue >= parameterCount()) return mixedUInt(FF_FAIL);
      return mixedFloat(instance->values[input.UIntValue]);
    case FF_RESIZE:
#if !defined(HOSTILE_NO_FRAME_IN_SHARE)
    case FF_SET_BEATINFO:
#endif
      return mixedUInt(instance ? FF_SUCCESS : FF_FAIL);
    default:
      return mixedUInt(FF_FAIL);
  }
}
