// The findings of a check as files a CI service reads: JUnit XML, which CI
// services show without plugins (one test case per finding, grouped in one test
// suite per section; failures with their reason, warnings and information as
// system-out), and the same findings as JSON.
#pragma once

#include <string>
#include <vector>

#include "tools/ffgl-host/check/check_report.h"

namespace ffgl_host {

struct ReportFiles {
  std::string junitPath;  // empty: not written
  std::string jsonPath;   // empty: not written
};

std::string junitText(const std::string& modulePath, const CheckReport& report, double seconds);
std::string jsonText(const std::string& modulePath, const CheckReport& report, double seconds);

// Writes each file asked for and returns those written whole; what kept the others
// from it goes to `problems`, one line each ("the JUnit file was not written:
// check.xml is a FIFO, not a regular file").
ReportFiles writeReportFiles(const ReportFiles& files, const std::string& modulePath, const CheckReport& report,
                             double seconds, std::vector<std::string>& problems);

}  // namespace ffgl_host
