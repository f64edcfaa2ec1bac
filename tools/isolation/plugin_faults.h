// How a verb of ffgl-host ends when the plugin it runs misbehaves. The plugin runs
// in a worker process, never in the program's own; whatever it does there, the
// verb prints one line naming the call, the frame and what happened, ends every
// process of the plugin, and exits with the code of that fault: the same code for
// the same fault in every verb, apart from the codes the verbs' own failures use.
#pragma once

namespace ffgl_host {

constexpr int kExitPluginCrashed = 10;        // a crash: SIGSEGV, an access violation, ...
constexpr int kExitPluginEndedProcess = 11;   // exit(), _exit(), ExitProcess in a call
constexpr int kExitPluginKilled = 12;         // its process ended by SIGKILL or another signal, TerminateProcess
constexpr int kExitPluginThrew = 13;          // a C++ exception out of a call
constexpr int kExitPluginLeftThread = 14;     // a thread of its own still running after code 2
constexpr int kExitPluginHung = 15;           // a call with no answer for kPluginHangSeconds
constexpr int kExitPluginLeftProcesses = 16;  // processes it started still running when it was done
constexpr int kExitPluginSignalledHost = 17;  // it sent ffgl-host a signal that ends a program

// A call that gives no answer for this long has hung, in every verb.
constexpr double kPluginHangSeconds = 15.0;

// The lines every verb's --help ends with.
constexpr const char* kPluginFaultsHelp =
    "The plugin runs in a worker process, never in ffgl-host's own. When it crashes,\n"
    "exits, hangs or worse, the verb prints one line naming the call, the frame and\n"
    "what happened, ends every process of the plugin, and exits with:\n"
    "  10 the plugin crashed                 11 it ended the process (exit)\n"
    "  12 its process was killed by a signal  13 it threw an exception out of a call\n"
    "  14 it left a thread running after code 2 (FF_DEINITIALISE)\n"
    "  15 it hung: a call gave no answer for 15 s\n"
    "  16 it left processes running           17 it sent ffgl-host a signal to end it\n";

}  // namespace ffgl_host
