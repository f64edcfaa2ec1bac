// The checker's side of one section: the worker started, what it reports added to
// the report as it comes, and how it ended judged. A worker that ends before it
// said its section was done fails the check whatever its exit status, naming the
// plugMain call and the stage it was in; so does one that hangs, outgrows its
// memory, tries to end the checker, leaves processes behind or puts anything on
// its channel that is not its own messages in order. One that is still making
// progress when its time is up is slow: cut short, and said so.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tools/ffgl-host/check/check_report.h"
#include "tools/ffgl-host/check/section_worker.h"

namespace ffgl_host {

struct SectionLimits {
  double seconds = 0;          // the section's share of the budget, the worker's own
  double deadlineSeconds = 0;  // when the worker is ended, however it is doing
  double hangSeconds = 0;      // a worker that says nothing this long has hung
  std::uint64_t memoryLimitBytes = 0;
};

struct SectionRun {
  // The worker said it was done, every message in order on a sound channel, and
  // ended cleanly after it.
  bool completed = false;
  bool cutShort = false;       // ended at its share of the budget, slow but never hung
  std::string cutShortWhere;   // " in code 13 while loading the module ..." when the time was up
  int framesDrawn = 0;         // frames (code 17) that answered
  std::map<std::string, std::string> results;
};

SectionRun superviseSection(Section section, const std::vector<std::string>& optionWords, const SectionLimits& limits,
                            CheckReport& report);

}  // namespace ffgl_host
