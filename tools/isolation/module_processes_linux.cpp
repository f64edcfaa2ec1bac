/*
 * Finds the module's processes through /proc. Each process's state, parent and session are read,
 * and a parent-to-children map is walked from the checker's pid. Descendants outside the checker's
 * session are sorted into running and zombie lists. largestResident measures what that walk finds,
 * and endModuleProcesses repeats it to stop, kill and reap. A process that ends between the
 * directory listing and its stat read is simply left out.
 */
#include "tools/isolation/module_processes_linux.h"

#include <dirent.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace ffgl_host {

namespace {

struct ProcessStat {
  char state = 0;
  pid_t parent = 0;
  pid_t session = 0;
};

bool readStat(pid_t pid, ProcessStat& stat) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  if (!std::getline(file, text)) return false;
  // The name in parentheses may hold anything, closing parentheses included.
  const std::size_t nameEnd = text.rfind(')');
  if (nameEnd == std::string::npos) return false;
  std::istringstream rest(text.substr(nameEnd + 1));
  pid_t group = 0;
  // After the name come the state, parent, process group and session; the group is read only to
  // get past it.
  return static_cast<bool>(rest >> stat.state >> stat.parent >> group >> stat.session);
}

std::map<pid_t, ProcessStat> allProcesses() {
  std::map<pid_t, ProcessStat> processes;
  DIR* proc = opendir("/proc");
  if (!proc) return processes;
  while (const dirent* entry = readdir(proc)) {
    char* end = nullptr;
    // Only names made entirely of digits are processes. "self" and other entries leave end on a
    // letter.
    const long pid = std::strtol(entry->d_name, &end, 10);
    ProcessStat stat;
    if (*end == '\0' && pid > 0 && readStat(static_cast<pid_t>(pid), stat)) processes[static_cast<pid_t>(pid)] = stat;
  }
  closedir(proc);
  return processes;
}

void reap(const std::vector<pid_t>& pids) {
  // WNOHANG never blocks and reaps only those that are already zombies and are children of the
  // checker.
  for (const pid_t pid : pids) waitpid(pid, nullptr, WNOHANG);
}

}  // namespace

std::uint64_t residentBytes(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(file, line)) {
    // The value is in kB, so "VmRSS:   1234 kB" gives 1234 * 1024 bytes; strtoull skips the
    // spaces.
    if (line.rfind("VmRSS:", 0) == 0) return std::strtoull(line.c_str() + 6, nullptr, 10) * 1024;
  }
  return 0;
}

ModuleProcesses findModuleProcesses() {
  const pid_t checker = getpid();
  const pid_t session = getsid(0);
  const std::map<pid_t, ProcessStat> processes = allProcesses();
  std::multimap<pid_t, pid_t> children;
  for (const auto& [pid, stat] : processes) children.emplace(stat.parent, pid);
  ModuleProcesses found;
  std::vector<pid_t> pending = {checker};
  while (!pending.empty()) {
    const pid_t parent = pending.back();
    pending.pop_back();
    const auto [first, last] = children.equal_range(parent);
    for (auto child = first; child != last; ++child) {
      const pid_t pid = child->second;
      // Every child is walked further, including one in the checker's session, so that processes
      // below it are still reached.
      pending.push_back(pid);
      const ProcessStat& stat = processes.at(pid);
      if (stat.session == session) continue;
      (stat.state == 'Z' || stat.state == 'X' ? found.zombies : found.running).push_back(pid);
    }
  }
  return found;
}

bool isModuleProcess(pid_t pid) {
  const pid_t checker = getpid();
  ProcessStat stat;
  // Rejects init, a process already gone, and one in the checker's session before walking its
  // parents.
  if (pid <= 1 || !readStat(pid, stat) || stat.session == getsid(0)) return false;
  // Climbs at most 4096 parents and succeeds as soon as the checker is the parent.
  for (int depth = 0; depth < 4096 && pid > 1; ++depth) {
    if (!readStat(pid, stat)) return false;
    if (stat.parent == checker) return true;
    pid = stat.parent;
  }
  return false;
}

std::uint64_t largestResident(pid_t worker, std::set<pid_t>& seen) {
  std::uint64_t largest = residentBytes(worker);
  for (const pid_t pid : findModuleProcesses().running) {
    // seen gathers every module process found running across calls, with the worker included when
    // it is found.
    seen.insert(pid);
    largest = std::max(largest, residentBytes(pid));
  }
  return largest;
}

int endModuleProcesses(pid_t worker) {
  // Stopped first, until a look finds no new one: a process that forks in a loop
  // is held before its next child, and the count is of those that ran.
  constexpr int kMostRounds = 200;
  std::set<pid_t> stopped;
  std::vector<pid_t> zombies;
  for (int round = 0; round < kMostRounds; ++round) {
    const ModuleProcesses found = findModuleProcesses();
    zombies.insert(zombies.end(), found.zombies.begin(), found.zombies.end());
    bool fresh = false;
    for (const pid_t pid : found.running) {
      // The worker is never stopped, and insert's false result skips a pid already stopped in an
      // earlier round.
      if (pid == worker || !stopped.insert(pid).second) continue;
      kill(pid, SIGSTOP);
      fresh = true;
    }
    if (!fresh) break;
  }
  // Kills come only after no new process appeared, so none of the stopped ones can fork while the
  // others are being killed.
  for (const pid_t pid : stopped) kill(pid, SIGKILL);
  // Each killed process hands its children, and its zombies, to the checker.
  for (int round = 0; round < kMostRounds; ++round) {
    const ModuleProcesses found = findModuleProcesses();
    reap(found.zombies);
    reap(zombies);
    bool left = false;
    for (const pid_t pid : found.running) {
      if (pid == worker) continue;
      kill(pid, SIGKILL);
      left = true;
    }
    // Ends once nothing but the worker runs and no zombie is left. Otherwise it waits 5 ms, for at
    // most 200 rounds.
    if (!left && findModuleProcesses().zombies.empty()) break;
    usleep(5000);
  }
  // Counts only the processes stopped in the first phase, never the worker.
  return static_cast<int>(stopped.size());
}

}  // namespace ffgl_host
