// What `ffgl-host check` found, printed as it is found so that the lines before a
// crash are never lost, kept for the machine-readable reports, and summed up at
// the end. Only failures make the exit code non-zero; warnings are what a host
// author would point out, information is what a host author would want to know.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace ffgl_host {

enum class Outcome { Pass, Information, Warning, Failure };

// The FFGL 2.x contract every plugin is held to, and the stricter bar of this
// project's own plugin, run only under --strict.
enum class Tier { Contract, Strict };

struct Finding {
  std::string section;
  Tier tier = Tier::Contract;
  Outcome outcome = Outcome::Pass;
  std::string text;
  std::string detail;  // what the plugin printed meanwhile, or the lines behind the text
};

class CheckReport {
 public:
  enum class Print { Yes, No };

  void section(const std::string& title, Tier tier);
  // `detail` is printed indented under the line.
  void add(Outcome outcome, const std::string& text, const std::string& detail = "", Print print = Print::Yes);
  // A line printed as it stands, kept in no finding (the verbose listings).
  void note(const std::string& line);

  // In a worker: from now on every line added is sent through `send` as a line of
  // the worker's channel, for the checker to print and keep, instead of printed.
  void sendTo(std::function<void(const std::string& line)> send) { send_ = std::move(send); }
  // In the checker: adds what a worker sent; false when the fields are no line of the report.
  bool receive(const std::vector<std::string>& fields);

  const std::vector<Finding>& findings() const { return findings_; }
  int count(Outcome outcome) const;
  int count(Outcome outcome, Tier tier) const;
  // "passed: 5, information: 1, warnings: 2, failed: 0 -> PASS"
  std::string summary() const;
  int exitCode() const;

 private:
  void sendFinding(Outcome outcome, const std::string& text, const std::string& detail, Print print) const;

  std::string section_;
  Tier tier_ = Tier::Contract;
  std::vector<Finding> findings_;
  std::function<void(const std::string& line)> send_;
};

// "PASS", "INFO", "WARN", "FAIL".
const char* outcomeLabel(Outcome outcome);
// "contract", "strict".
const char* tierName(Tier tier);
// Each line of `text` behind `indent`, without a final line end.
std::string indentLines(const std::string& text, const std::string& indent);

}  // namespace ffgl_host
