// Runs a program as a user would from a shell, without one: an argument vector,
// optional changes to the environment, standard output and error kept as text.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace cli_testing {

struct CommandResult {
  int exitCode = -1;  // -1 when the program ended by a signal
  std::string out;
  std::string err;
  long peakKilobytes = 0;  // the most resident memory the program held at once
};

// `program` is a path, or a name looked up on the test's own PATH. Each entry of
// `environment` replaces or adds one variable for the child.
CommandResult runCommand(const std::string& program, const std::vector<std::string>& arguments,
                         const std::vector<std::pair<std::string, std::string>>& environment = {});

// A fresh empty folder under the system's temporary folder, removed with the object.
class TemporaryFolder {
 public:
  TemporaryFolder();
  ~TemporaryFolder();
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

std::string readFile(const std::string& path);

// How many running processes have `entry` ("NAME=VALUE") in their environment: a
// test that gives every process of one run such a variable finds any left behind.
int processesWithEnvironment(const std::string& entry);

}  // namespace cli_testing
