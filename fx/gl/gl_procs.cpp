/*
 * Fills the process-wide table of newer GL entry points and records how the last fill went, which
 * glProcsLoadState reports.
 */
#include "fx/gl/gl_procs.h"

#include <cstdint>

#include "fx/gl/platform_gl_lookup.h"

namespace fx {

GlProcs glProcs;

namespace {

int loadState = -1;

bool isFailureAnswer(void* address) {
  const auto value = reinterpret_cast<std::intptr_t>(address);
  return value == 0 || value == 1 || value == 2 || value == 3 || value == -1;
}

}  // namespace

void* resolveGlProc(const char* name) {
  void* address = platformContextProcAddress(name);
  if (!isFailureAnswer(address)) return address;
  return platformLibraryProcAddress(name);
}

int loadGlProcs() {
  // Only a complete load is final; after an incomplete one, each call resolves every name again
  // and overwrites the table.
  if (loadState == 0) return 0;
  bool complete = true;
// Each member is looked up by its own name, and a single null makes the whole load incomplete.
#define FX_GL_PROC_LOAD(type, name)                                  \
  glProcs.name = reinterpret_cast<type>(resolveGlProc(#name));       \
  complete = complete && glProcs.name != nullptr;
  FX_GL_PROCS(FX_GL_PROC_LOAD)
#undef FX_GL_PROC_LOAD
  loadState = complete ? 0 : 1;
  return loadState;
}

int glProcsLoadState() { return loadState; }

}  // namespace fx
