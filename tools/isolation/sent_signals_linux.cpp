#include "tools/isolation/sent_signals_linux.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

#include "tools/isolation/module_processes_linux.h"

namespace ffgl_host {

namespace {

// Signals the checker received and not yet looked at, by sender: the handler only
// stores them, the supervising loop tells the module's from anyone else's.
struct SentSignal {
  volatile sig_atomic_t number;
  volatile pid_t sender;  // 0 when the kernel sent it (a terminal's Ctrl-C, a limit reached)
};
constexpr int kSignalSlots = 64;
SentSignal sentSignals[kSignalSlots];
std::atomic<unsigned> signalsSent{0};
unsigned signalsSeen = 0;
volatile sig_atomic_t supervisedWorker = 0;

bool ignoredByDefault(int number) {
  return number == SIGCHLD || number == SIGCONT || number == SIGURG || number == SIGWINCH;
}

bool stopsByDefault(int number) { return number == SIGTSTP || number == SIGTTIN || number == SIGTTOU; }

bool isFault(int number) {
  return number == SIGSEGV || number == SIGBUS || number == SIGILL || number == SIGFPE || number == SIGTRAP ||
         number == SIGSYS;
}

// What the signal would have done with no handler. The signal is blocked while its
// handler runs, so the one raised here lands as soon as the handler returns; a fault
// returns to the faulting instruction, which faults again with no handler.
void actAsDefault(int number) {
  if (ignoredByDefault(number)) return;
  if (stopsByDefault(number)) {
    raise(SIGSTOP);
    return;
  }
  signal(number, SIG_DFL);
  raise(number);
}

void onSignal(int number, siginfo_t* info, void*) {
  const bool sentByProcess = info->si_code == SI_USER || info->si_code == SI_QUEUE || info->si_code == SI_TKILL;
  if (supervisedWorker == 0 || (sentByProcess && info->si_pid == getpid()) || (!sentByProcess && isFault(number))) {
    actAsDefault(number);
    return;
  }
  // A child that ended, a terminal resized: nothing anyone sent.
  if (!sentByProcess && ignoredByDefault(number)) return;
  const unsigned slot = signalsSent.load() % kSignalSlots;
  sentSignals[slot].number = number;
  sentSignals[slot].sender = sentByProcess ? info->si_pid : 0;
  signalsSent.fetch_add(1);
}

// What the checker does with a signal from outside: ends the worker and every
// process of the module, then itself by that signal, as it would have ended.
void endByOutsideSignal(int number, pid_t worker) {
  if (ignoredByDefault(number)) return;
  if (stopsByDefault(number)) {
    raise(SIGSTOP);
    return;
  }
  kill(worker, SIGKILL);
  endModuleProcesses(worker);
  signal(number, SIG_DFL);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, number);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  raise(number);
  _exit(128 + number);
}

}  // namespace

std::string signalName(int number) {
  if (number >= SIGRTMIN && number <= SIGRTMAX) {
    return number == SIGRTMIN ? "SIGRTMIN" : "SIGRTMIN+" + std::to_string(number - SIGRTMIN);
  }
  const char* abbreviation = sigabbrev_np(number);
  return abbreviation ? std::string("SIG") + abbreviation : "signal " + std::to_string(number);
}

void catchSentSignals() {
  struct sigaction action {};
  action.sa_sigaction = onSignal;
  action.sa_flags = SA_SIGINFO | SA_RESTART;
  sigemptyset(&action.sa_mask);
  for (int number = 1; number <= SIGRTMAX; ++number) {
    if (number == SIGKILL || number == SIGSTOP) continue;
    // The C library keeps a few real-time signals for its threads: those refuse.
    sigaction(number, &action, nullptr);
  }
}

void superviseSignalsOf(pid_t worker) { supervisedWorker = worker; }

void tellSentSignals(pid_t worker, const std::function<bool(pid_t)>& isModule,
                     const std::function<void(const std::string&)>& module) {
  for (const unsigned sent = signalsSent.load(); signalsSeen < sent; ++signalsSeen) {
    const SentSignal& signal = sentSignals[signalsSeen % kSignalSlots];
    if (signal.sender > 0 && (signal.sender == worker || isModule(signal.sender))) {
      module(signalName(signal.number));
    } else {
      endByOutsideSignal(signal.number, worker);
    }
  }
}

}  // namespace ffgl_host
