// The GL entry points a host sets its own state with that the plugin's loader
// table does not carry: sample coverage and mask, primitive restart, indexed
// queries. Resolved the way the loader resolves its own.
#pragma once

#include "fx/gl/gl_api.h"

namespace hosting {

struct HostGlProcs {
  PFNGLSAMPLECOVERAGEPROC glSampleCoverage = nullptr;
  PFNGLSAMPLEMASKIPROC glSampleMaski = nullptr;
  PFNGLPRIMITIVERESTARTINDEXPROC glPrimitiveRestartIndex = nullptr;
  PFNGLGETINTEGERI_VPROC glGetIntegeri_v = nullptr;
};

// Needs a current context. False when any entry point is missing.
bool loadHostGlProcs(HostGlProcs& procs);

}  // namespace hosting
