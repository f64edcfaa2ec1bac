#include "tools/hosting/host_gl_procs.h"

#include "fx/gl/gl_procs.h"

namespace hosting {

namespace {

template <typename Procedure>
bool resolve(Procedure& entry, const char* name) {
  entry = reinterpret_cast<Procedure>(fx::resolveGlProc(name));
  return entry != nullptr;
}

}  // namespace

bool loadHostGlProcs(HostGlProcs& procs) {
  bool complete = resolve(procs.glSampleCoverage, "glSampleCoverage");
  complete = resolve(procs.glSampleMaski, "glSampleMaski") && complete;
  complete = resolve(procs.glPrimitiveRestartIndex, "glPrimitiveRestartIndex") && complete;
  complete = resolve(procs.glGetIntegeri_v, "glGetIntegeri_v") && complete;
  return complete;
}

}  // namespace hosting
