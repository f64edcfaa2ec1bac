// One section of a check as a worker process runs it: the module loaded, the
// section's checks made as they always are, every finding, stage and plugMain call
// told to the checker on the worker's channel, and the module deinitialised and
// unloaded at the end, so that a thread it left running shows.
#pragma once

#include <string>
#include <vector>

namespace ffgl_host {

enum class Section { Record, Codes, Frames, StrictCodes, StrictStates };

// "record", "codes", "frames", "strict-codes", "strict-states": the section's word
// on a worker's command line.
const char* sectionWord(Section section);

// The hidden verb a worker is started with: `check --worker SECTION MODULE OPTIONS... CHANNEL`.
constexpr const char* kWorkerOption = "--worker";

// The worker's side; never returns when it could open its channel.
int serveSection(const std::vector<std::string>& arguments);

}  // namespace ffgl_host
