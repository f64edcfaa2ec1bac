// A thread is the module's when it kept the program's name, or when its stack holds
// an address in the module's code: a thread the module started returns into it
// from whatever it waits in, whatever name it took (a GL driver's, say), while the
// driver's own threads never do.
#include <dirent.h>
#include <limits.h>
#include <sys/uio.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tools/isolation/worker_process.h"

namespace ffgl_host {

namespace {

struct Range {
  std::uintptr_t begin = 0, end = 0;
  bool holds(std::uintptr_t address) const { return address >= begin && address < end; }
};

struct Mapping {
  Range range;
  bool executable = false;
  std::string path;
};

std::vector<Mapping> mappings() {
  std::vector<Mapping> found;
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line)) {
    std::istringstream fields(line);
    std::string span, permissions, offset, device, inode, path;
    fields >> span >> permissions >> offset >> device >> inode;
    std::getline(fields >> std::ws, path);
    const std::size_t dash = span.find('-');
    if (dash == std::string::npos || permissions.size() < 3) continue;
    Mapping mapping;
    mapping.range = {std::strtoull(span.substr(0, dash).c_str(), nullptr, 16),
                     std::strtoull(span.substr(dash + 1).c_str(), nullptr, 16)};
    mapping.executable = permissions[2] == 'x';
    mapping.path = path;
    found.push_back(mapping);
  }
  return found;
}

// The stack pointer of a thread waiting in the kernel; 0 for one running, whose
// stack is not to be read while it moves.
std::uintptr_t waitingStackPointer(const std::string& task) {
  std::ifstream file("/proc/self/task/" + task + "/syscall");
  std::vector<std::string> words;
  for (std::string word; file >> word;) words.push_back(word);
  if (words.size() < 3 || words[0] == "running") return 0;
  return std::strtoull(words[words.size() - 2].c_str(), nullptr, 16);
}

// Whether the words on a thread's stack, from its stack pointer up to the top of
// the stack's mapping (at most 1 MB of it), hold an address in `code`. Read through
// process_vm_readv, so that a thread that ends meanwhile fails the read instead of
// the worker.
bool stackReaches(std::uintptr_t sp, const std::vector<Mapping>& all, const std::vector<Range>& code) {
  constexpr std::uintptr_t kMostScanned = 1 << 20;
  std::uintptr_t top = 0;
  for (const Mapping& mapping : all) {
    if (mapping.range.holds(sp)) top = mapping.range.end;
  }
  if (top == 0) return false;
  const std::uintptr_t end = top - sp > kMostScanned ? sp + kMostScanned : top;
  std::vector<std::uintptr_t> words(4096);
  for (std::uintptr_t at = sp & ~std::uintptr_t(7); at < end;) {
    const std::size_t bytes = std::min<std::uintptr_t>(end - at, words.size() * sizeof(std::uintptr_t));
    iovec local{words.data(), bytes};
    iovec remote{reinterpret_cast<void*>(at), bytes};
    const ssize_t read = process_vm_readv(getpid(), &local, 1, &remote, 1, 0);
    if (read <= 0) return false;
    for (std::size_t i = 0; i < static_cast<std::size_t>(read) / sizeof(std::uintptr_t); ++i) {
      for (const Range& range : code) {
        if (range.holds(words[i])) return true;
      }
    }
    at += static_cast<std::uintptr_t>(read);
  }
  return false;
}

std::string threadName(const std::string& task) {
  std::ifstream file("/proc/self/task/" + task + "/comm");
  std::string name;
  std::getline(file, name);
  return name;
}

std::vector<std::string> threadIds() {
  std::vector<std::string> ids;
  DIR* tasks = opendir("/proc/self/task");
  while (const dirent* entry = tasks ? readdir(tasks) : nullptr) {
    if (entry->d_name[0] != '.') ids.push_back(entry->d_name);
  }
  if (tasks) closedir(tasks);
  return ids;
}

}  // namespace

std::vector<std::string> moduleThreadsLeft(const std::string& modulePath, const std::vector<std::string>& before,
                                           std::chrono::milliseconds within) {
  constexpr auto kPoll = std::chrono::milliseconds(10);
  const auto deadline = std::chrono::steady_clock::now() + within;
  std::vector<Range> code;
  char resolved[PATH_MAX];
  if (realpath(modulePath.c_str(), resolved)) {
    for (const Mapping& mapping : mappings()) {
      if (mapping.executable && mapping.path == resolved) code.push_back(mapping.range);
    }
  }
  const std::set<std::string> old(before.begin(), before.end());
  const std::string self = std::to_string(getpid());
  const std::string programName = threadName(self);
  std::set<std::string> module;
  for (;;) {
    const std::vector<Mapping> all = mappings();
    std::set<std::string> alive;
    // A thread running when looked at shows no stack pointer: looked at again.
    bool undecided = false;
    for (const std::string& task : threadIds()) {
      if (task == self || old.count(task)) continue;
      alive.insert(task);
      if (module.count(task)) continue;
      if (threadName(task) == programName) {
        module.insert(task);
        continue;
      }
      const std::uintptr_t sp = waitingStackPointer(task);
      if (sp == 0) {
        undecided = true;
      } else if (!code.empty() && stackReaches(sp, all, code)) {
        module.insert(task);
      }
    }
    std::vector<std::string> left;
    for (const std::string& task : module) {
      if (alive.count(task)) left.push_back(task);
    }
    if ((left.empty() && !undecided) || std::chrono::steady_clock::now() >= deadline) return left;
    std::this_thread::sleep_for(kPoll);
  }
}

}  // namespace ffgl_host
