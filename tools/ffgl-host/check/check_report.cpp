#include "tools/ffgl-host/check/check_report.h"

#include <cstdio>

#include "tools/ffgl-host/verbs.h"

namespace ffgl_host {

namespace {

const char* label(Outcome outcome) {
  switch (outcome) {
    case Outcome::Pass: return "PASS";
    case Outcome::Information: return "INFO";
    case Outcome::Warning: return "WARN";
    case Outcome::Failure: return "FAIL";
  }
  return "?";
}

}  // namespace

void CheckReport::section(const std::string& title) {
  std::printf("\n%s\n", title.c_str());
  std::fflush(stdout);
}

void CheckReport::add(Outcome outcome, const std::string& text) {
  ++counts_[static_cast<int>(outcome)];
  std::printf("  %s  %s\n", label(outcome), text.c_str());
  std::fflush(stdout);
}

int CheckReport::count(Outcome outcome) const { return counts_[static_cast<int>(outcome)]; }

std::string CheckReport::summary() const {
  return "passed: " + std::to_string(count(Outcome::Pass)) +
         ", information: " + std::to_string(count(Outcome::Information)) +
         ", warnings: " + std::to_string(count(Outcome::Warning)) +
         ", failed: " + std::to_string(count(Outcome::Failure)) + " -> " +
         (count(Outcome::Failure) == 0 ? "PASS" : "FAIL");
}

int CheckReport::exitCode() const { return count(Outcome::Failure) == 0 ? kExitOk : kExitFailure; }

}  // namespace ffgl_host
