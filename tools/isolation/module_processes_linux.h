// The processes a module started, found wherever they went. The checker is a
// subreaper and its worker leads a session of its own, so that every process the
// module starts stays a descendant of the checker (an orphan comes back to it) and
// outside the checker's session, whatever session or group it moves to; the
// checker's own helpers (an encoder, say) stay in the checker's session.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <set>
#include <vector>

namespace ffgl_host {

struct ModuleProcesses {
  std::vector<pid_t> running;  // zombies apart
  std::vector<pid_t> zombies;
};

// Descendants of the checker outside its session, the worker among them.
ModuleProcesses findModuleProcesses();

// Whether `pid` is one of them now (false once it has gone entirely).
bool isModuleProcess(pid_t pid);

// What one process holds now (its resident memory); 0 once it has gone.
std::uint64_t residentBytes(pid_t pid);

// The most any one of `worker` and the module's processes holds.
std::uint64_t largestResident(pid_t worker, std::set<pid_t>& seen);

// Stops every process of the module but the worker where it stands (so that none
// can start another meanwhile), ends them all and reaps those that came back to the
// checker; the number that were running.
int endModuleProcesses(pid_t worker);

}  // namespace ffgl_host
