// The findings of a check as files a CI service reads: JUnit XML, which CI
// services show without plugins (one test case per finding, grouped in one test
// suite per section; failures with their reason, warnings and information as
// system-out), and the same findings as JSON.
#pragma once

#include <string>

#include "tools/ffgl-host/check/check_report.h"

namespace ffgl_host {

struct ReportFiles {
  std::string junitPath;  // empty: not written
  std::string jsonPath;   // empty: not written
};

std::string junitText(const std::string& modulePath, const CheckReport& report, double seconds);
std::string jsonText(const std::string& modulePath, const CheckReport& report, double seconds);

// False with the reason when a file cannot be written.
bool writeReportFiles(const ReportFiles& files, const std::string& modulePath, const CheckReport& report,
                      double seconds, std::string& error);

}  // namespace ffgl_host
