/*
 * Runs a program the way a shell would, but without one: posix_spawnp starts it with standard
 * input from /dev/null and standard output and error sent to files in a TemporaryFolder, and both
 * files are read back once wait4 has reaped the child. The child's environment is the test's own
 * environ, with each named variable replaced or added. wait4 also supplies the exit code and peak
 * resident memory. processesWithEnvironment scans /proc to count processes that carry a given
 * variable.
 */
#include "tests/cli/command_run.h"

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

// POSIX has the program declare environ itself; it is the test process's current environment.
extern char** environ;

namespace cli_testing {

namespace {

std::vector<std::string> childEnvironment(const std::vector<std::pair<std::string, std::string>>& changes) {
  std::vector<std::string> entries;
  for (char** entry = environ; *entry; ++entry) {
    const std::string text = *entry;
    bool replaced = false;
    // rfind(..., 0) == 0 is a prefix test on "NAME=", so changing "PATH" drops "PATH=..." but
    // keeps "PATHEXT=...".
    for (const auto& change : changes) replaced = replaced || text.rfind(change.first + "=", 0) == 0;
    if (!replaced) entries.push_back(text);
  }
  // Changed variables go at the end; a name listed twice in `changes` is added twice.
  for (const auto& change : changes) entries.push_back(change.first + "=" + change.second);
  return entries;
}

// The pointers point into `texts`' buffers, so `texts` must stay alive and unresized while they
// are used. The trailing nullptr is the terminator argv and envp require.
std::vector<char*> pointers(std::vector<std::string>& texts) {
  std::vector<char*> result;
  for (std::string& text : texts) result.push_back(text.data());
  result.push_back(nullptr);
  return result;
}

}  // namespace

CommandResult runCommand(const std::string& program, const std::vector<std::string>& arguments,
                         const std::vector<std::pair<std::string, std::string>>& environment) {
  // The folder must outlive both readFile calls; it is removed when runCommand returns.
  TemporaryFolder streams;
  const std::string outPath = streams.file("out"), errPath = streams.file("err");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // With /dev/null as input, a child that reads standard input sees end of file at once instead of
  // waiting on the test's terminal.
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);

  std::vector<std::string> argumentTexts = {program};
  argumentTexts.insert(argumentTexts.end(), arguments.begin(), arguments.end());
  std::vector<std::string> environmentTexts = childEnvironment(environment);
  std::vector<char*> argv = pointers(argumentTexts), envp = pointers(environmentTexts);

  CommandResult result;
  pid_t pid = 0;
  // posix_spawnp looks `program` up on the test's PATH, not on the changed environment. If the
  // spawn fails, exitCode stays -1 and out and err are empty, because readFile of a file that was
  // never created returns an empty string.
  if (posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) == 0) {
    int status = 0;
    rusage usage{};
    // exitCode is set only on a normal exit; after a signal it keeps -1. On Linux, ru_maxrss is in
    // kilobytes.
    if (wait4(pid, &status, 0, &usage) == pid && WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    result.peakKilobytes = usage.ru_maxrss;
  }
  posix_spawn_file_actions_destroy(&actions);
  result.out = readFile(outPath);
  result.err = readFile(errPath);
  return result;
}

TemporaryFolder::TemporaryFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "orvan-cli-XXXXXX").string();
  // mkdtemp fills in the XXXXXX of `pattern` in place. If it fails, path_ stays empty and the
  // destructor removes nothing.
  path_ = mkdtemp(pattern.data()) ? pattern : std::string();
}

TemporaryFolder::~TemporaryFolder() {
  std::error_code ignored;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

std::string readFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  // An unreadable or missing file yields an empty string.
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

int processesWithEnvironment(const std::string& entry) {
  int count = 0;
  DIR* proc = opendir("/proc");
  // Entries such as "." and "..", and processes whose environ cannot be read, yield an empty
  // string and are not counted. Appending '\0' to `entry` makes the value end where the variable
  // does, so "RUN=1" does not match "RUN=12".
  while (const dirent* process = proc ? readdir(proc) : nullptr) {
    std::ifstream file(std::string("/proc/") + process->d_name + "/environ", std::ios::binary);
    const std::string environment((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (environment.find(entry + '\0') != std::string::npos) ++count;
  }
  if (proc) closedir(proc);
  return count;
}

}  // namespace cli_testing
