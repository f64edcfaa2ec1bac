#include "tools/isolation/crash_guard.h"

#include <utility>

namespace ffgl_host {

namespace {

// The worker's one line of work at a time, and where it is told.
const CrashStage* innermost = nullptr;
void (*tellStage)(const std::string& stage) = nullptr;

}  // namespace

void tellStagesTo(void (*tell)(const std::string& stage)) { tellStage = tell; }

void retellStage() {
  if (tellStage) tellStage(innermost ? innermost->line_ : std::string());
}

CrashStage::CrashStage(std::string stage) : line_(std::move(stage)), outer_(innermost) {
  innermost = this;
  if (tellStage) tellStage(line_);
}

CrashStage::~CrashStage() {
  innermost = outer_;
  if (tellStage) tellStage(outer_ ? outer_->line_ : std::string());
}

}  // namespace ffgl_host
