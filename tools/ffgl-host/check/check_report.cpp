/*
 * Prints each finding as it is added and keeps it for counting, unless a send function was set, in
 * which case add passes the finding on and neither prints nor keeps it. section sets the title and
 * tier stamped on every later finding, so it must come before the adds that belong to it. count,
 * summary and exitCode read only the findings kept in this process, and the exit code depends on
 * failures alone.
 */
#include "tools/ffgl-host/check/check_report.h"

#include <algorithm>
#include <cstdio>

#include "tools/ffgl-host/check/report_text.h"
#include "tools/ffgl-host/verbs.h"

namespace ffgl_host {

namespace {

constexpr const char* kDetailIndent = "          ";

}  // namespace

const char* outcomeLabel(Outcome outcome) {
  switch (outcome) {
    case Outcome::Pass: return "PASS";
    case Outcome::Information: return "INFO";
    case Outcome::Warning: return "WARN";
    case Outcome::Failure: return "FAIL";
  }
  // This is reached only for a value outside the four enumerators, such as one produced by a cast.
  return "?";
}

const char* tierName(Tier tier) { return tier == Tier::Contract ? "contract" : "strict"; }

// Lines are joined with a newline only between them, so a final line end adds nothing. For
// example, "a\nb\n" with indent "  " gives "  a\n  b", and an empty text gives an empty result.
std::string indentLines(const std::string& text, const std::string& indent) {
  std::string out;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    out += (out.empty() ? "" : "\n") + indent + text.substr(start, end - start);
    start = end + 1;
  }
  return out;
}

void CheckReport::section(const std::string& title, Tier tier) {
  section_ = title;
  tier_ = tier;
  std::printf("\n%s\n", title.c_str());
  std::fflush(stdout);
}

void CheckReport::add(Outcome outcome, const std::string& text, const std::string& detail, Print print) {
  // In a worker, findings leave through send_ and are not kept, so this process's counts stay
  // empty. The checker counts them when receive adds them.
  if (send_) {
    sendFinding(outcome, text, detail, print);
    return;
  }
  findings_.push_back({section_, tier_, outcome, text, detail});
  // Findings marked Print::No are still kept, so they count towards the summary and appear in
  // findings() without a console line.
  if (print == Print::No) return;
  std::printf("  %s  %s\n", outcomeLabel(outcome), reportLine(text).c_str());
  // The detail is indented under the finding line, one indent per line of it.
  if (!detail.empty()) std::printf("%s\n", indentLines(reportText(detail), kDetailIndent).c_str());
  std::fflush(stdout);
}

int CheckReport::count(Outcome outcome) const {
  return static_cast<int>(
      std::count_if(findings_.begin(), findings_.end(), [outcome](const Finding& f) { return f.outcome == outcome; }));
}

int CheckReport::count(Outcome outcome, Tier tier) const {
  return static_cast<int>(std::count_if(findings_.begin(), findings_.end(), [outcome, tier](const Finding& f) {
    return f.outcome == outcome && f.tier == tier;
  }));
}

std::string CheckReport::summary() const {
  // Each count call is a full pass over the findings, and the verdict depends only on whether
  // failures are zero.
  return "passed: " + std::to_string(count(Outcome::Pass)) +
         ", information: " + std::to_string(count(Outcome::Information)) +
         ", warnings: " + std::to_string(count(Outcome::Warning)) +
         ", failed: " + std::to_string(count(Outcome::Failure)) + " -> " +
         (count(Outcome::Failure) == 0 ? "PASS" : "FAIL");
}

// Warnings and information never change the exit code.
int CheckReport::exitCode() const { return count(Outcome::Failure) == 0 ? kExitOk : kExitFailure; }

}  // namespace ffgl_host
