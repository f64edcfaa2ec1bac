/*
 * Turns a CheckReport into JUnit XML and JSON text and writes whichever of the two files were
 * asked for through writeRegularFile. junitText makes one test suite per section with one test
 * case per finding, and jsonText lists every finding with the counts and a PASS or FAIL verdict.
 * Both pass report text through reportText or reportLine before it is escaped for XML or encoded
 * as JSON. writeReportFiles reports each file that could not be written whole as a line in
 * `problems` and returns only the paths that were written.
 */
#include "tools/ffgl-host/check/report_files.h"

#include <cstdio>
#include <nlohmann/json.hpp>
#include <vector>

#include "tools/ffgl-host/check/regular_file.h"
#include "tools/ffgl-host/check/report_text.h"
#include "tools/ffgl-host/check/time_budget.h"

namespace ffgl_host {

namespace {

// Markup characters as entities; the text is first made valid UTF-8 with no
// character XML 1.0 cannot carry (report_text.h).
std::string xmlEscaped(const std::string& bytes) {
  // Runs reportText first, then replaces the five markup characters, so a<b becomes a&lt;b; quotes
  // are escaped because the result also goes into attribute values.
  std::string out;
  for (const char c : reportText(bytes)) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// Lowercase names for the JSON "outcome" field; "?" for a value outside the four outcomes.
const char* outcomeName(Outcome outcome) {
  switch (outcome) {
    case Outcome::Pass:
      return "pass";
    case Outcome::Information:
      return "information";
    case Outcome::Warning:
      return "warning";
    case Outcome::Failure:
      return "failure";
  }
  return "?";
}

// The sections in the order they were met.
std::vector<std::string> sectionsOf(const CheckReport& report) {
  // Only neighbouring repeats are merged: sections A, A, B, A give A, B, A.
  std::vector<std::string> sections;
  for (const Finding& finding : report.findings()) {
    if (sections.empty() || sections.back() != finding.section) sections.push_back(finding.section);
  }
  return sections;
}

}  // namespace

// The outer element counts every finding as a test and every failure as a failure; the time has
// three decimals.
std::string junitText(const std::string& modulePath, const CheckReport& report, double seconds) {
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  xml += "<testsuites name=\"ffgl-host check " + xmlEscaped(modulePath) + "\" tests=\"" +
         std::to_string(report.findings().size()) + "\" failures=\"" + std::to_string(report.count(Outcome::Failure)) +
         "\" time=\"" + secondsText(seconds, 3) + "\">\n";
  for (const std::string& section : sectionsOf(report)) {
    std::string cases;
    int tests = 0, failures = 0;
    // Every section scans all findings again and keeps those whose section matches.
    for (const Finding& f : report.findings()) {
      if (f.section != section) continue;
      ++tests;
      // reportLine turns line ends into escapes, so a name or message attribute stays on one line;
      // the body keeps the detail's line ends.
      const std::string text = reportLine(f.text);
      // The outcome label in the name keeps test cases of one section apart.
      const std::string name = std::string(outcomeLabel(f.outcome)) + " " + text;
      cases += "    <testcase classname=\"" + xmlEscaped(section) + "\" name=\"" + xmlEscaped(name) + "\">\n";
      const std::string body = text + (f.detail.empty() ? "" : "\n" + f.detail);
      // Failures carry a failure element, other outcomes and passes with detail a system-out, and
      // a pass with no detail is an empty test case.
      if (f.outcome == Outcome::Failure) {
        ++failures;
        cases += "      <failure message=\"" + xmlEscaped(text) + "\">" + xmlEscaped(body) + "</failure>\n";
      } else if (f.outcome != Outcome::Pass || !f.detail.empty()) {
        cases +=
            "      <system-out>" + xmlEscaped(std::string(outcomeLabel(f.outcome)) + "  " + body) + "</system-out>\n";
      }
      cases += "    </testcase>\n";
    }
    // Counts here cover only this section's findings.
    xml += "  <testsuite name=\"" + xmlEscaped(section) + "\" tests=\"" + std::to_string(tests) + "\" failures=\"" +
           std::to_string(failures) + "\">\n" + cases + "  </testsuite>\n";
  }
  return xml + "</testsuites>\n";
}

// ordered_json keeps keys in insertion order, so every entry reads section, tier, outcome, text,
// then detail.
std::string jsonText(const std::string& modulePath, const CheckReport& report, double seconds) {
  nlohmann::ordered_json findings = nlohmann::ordered_json::array();
  for (const Finding& f : report.findings()) {
    nlohmann::ordered_json entry = {{"section", reportText(f.section)},
                                    {"tier", tierName(f.tier)},
                                    {"outcome", outcomeName(f.outcome)},
                                    {"text", reportLine(f.text)}};
    // "detail" is present only when the finding has one.
    if (!f.detail.empty()) entry["detail"] = reportText(f.detail);
    findings.push_back(std::move(entry));
  }
  // The verdict is PASS exactly when no finding is a failure.
  const nlohmann::ordered_json document = {{"module", reportText(modulePath)},
                                           {"verdict", report.count(Outcome::Failure) == 0 ? "PASS" : "FAIL"},
                                           {"seconds", seconds},
                                           {"counts",
                                            {{"passed", report.count(Outcome::Pass)},
                                             {"information", report.count(Outcome::Information)},
                                             {"warnings", report.count(Outcome::Warning)},
                                             {"failed", report.count(Outcome::Failure)}}},
                                           {"findings", findings}};
  return document.dump(2) + "\n";
}

// An empty path is skipped; a failed write leaves that path empty in the result and adds one line
// to problems.
ReportFiles writeReportFiles(const ReportFiles& files, const std::string& modulePath, const CheckReport& report,
                             double seconds, std::vector<std::string>& problems) {
  ReportFiles written;
  std::string error;
  if (!files.junitPath.empty()) {
    if (writeRegularFile(files.junitPath, junitText(modulePath, report, seconds), error)) {
      written.junitPath = files.junitPath;
    } else {
      problems.push_back("the JUnit file was not written: " + error);
    }
  }
  if (!files.jsonPath.empty()) {
    if (writeRegularFile(files.jsonPath, jsonText(modulePath, report, seconds), error)) {
      written.jsonPath = files.jsonPath;
    } else {
      problems.push_back("the JSON file was not written: " + error);
    }
  }
  return written;
}

}  // namespace ffgl_host
