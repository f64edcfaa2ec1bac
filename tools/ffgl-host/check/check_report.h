// What `ffgl-host check` found, printed as it is found so that the lines before a
// crash are never lost, and summed up at the end. Only failures make the exit
// code non-zero; warnings are what a host author would point out, information is
// what a host author would want to know.
#pragma once

#include <string>

namespace ffgl_host {

enum class Outcome { Pass, Information, Warning, Failure };

class CheckReport {
 public:
  void section(const std::string& title);
  void add(Outcome outcome, const std::string& text);

  int count(Outcome outcome) const;
  // "passed: 5, information: 1, warnings: 2, failed: 0 -> PASS"
  std::string summary() const;
  int exitCode() const;

 private:
  int counts_[4] = {};
};

}  // namespace ffgl_host
