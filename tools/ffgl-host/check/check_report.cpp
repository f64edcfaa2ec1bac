#include "tools/ffgl-host/check/check_report.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "tools/ffgl-host/check/worker_channel.h"
#include "tools/ffgl-host/verbs.h"

namespace ffgl_host {

namespace {

constexpr const char* kDetailIndent = "          ";

}  // namespace

const char* outcomeLabel(Outcome outcome) {
  switch (outcome) {
    case Outcome::Pass:
      return "PASS";
    case Outcome::Information:
      return "INFO";
    case Outcome::Warning:
      return "WARN";
    case Outcome::Failure:
      return "FAIL";
  }
  return "?";
}

const char* tierName(Tier tier) { return tier == Tier::Contract ? "contract" : "strict"; }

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
  if (send_) {
    send_(channelLine(
        {"finding", std::to_string(static_cast<int>(outcome)), print == Print::Yes ? "1" : "0", text, detail}));
    return;
  }
  findings_.push_back({section_, tier_, outcome, text, detail});
  if (print == Print::No) return;
  std::printf("  %s  %s\n", outcomeLabel(outcome), text.c_str());
  if (!detail.empty()) std::printf("%s\n", indentLines(detail, kDetailIndent).c_str());
  std::fflush(stdout);
}

void CheckReport::note(const std::string& line) {
  if (send_) {
    send_(channelLine({"note", line}));
    return;
  }
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

bool CheckReport::receive(const std::vector<std::string>& fields) {
  if (fields.size() == 5 && fields[0] == "finding") {
    const int outcome = std::atoi(fields[1].c_str());
    if (outcome < 0 || outcome > static_cast<int>(Outcome::Failure)) return false;
    add(static_cast<Outcome>(outcome), fields[3], fields[4], fields[2] == "1" ? Print::Yes : Print::No);
    return true;
  }
  if (fields.size() == 2 && fields[0] == "note") {
    note(fields[1]);
    return true;
  }
  return false;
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
  return "passed: " + std::to_string(count(Outcome::Pass)) +
         ", information: " + std::to_string(count(Outcome::Information)) +
         ", warnings: " + std::to_string(count(Outcome::Warning)) +
         ", failed: " + std::to_string(count(Outcome::Failure)) + " -> " +
         (count(Outcome::Failure) == 0 ? "PASS" : "FAIL");
}

int CheckReport::exitCode() const { return count(Outcome::Failure) == 0 ? kExitOk : kExitFailure; }

}  // namespace ffgl_host
