// The GL entry points a host sets its own state with that the plugin's loader
// table does not carry: sample coverage, mask and shading, primitive restart,
// indexed queries, the back faces' stencil state, the provoking vertex, patches,
// point parameters and the bindings of renderbuffers, transform feedback objects
// and program pipelines. Resolved the way the loader resolves its own.
#pragma once

#include "fx/gl/gl_api.h"

namespace hosting {

struct HostGlProcs {
  PFNGLSAMPLECOVERAGEPROC glSampleCoverage = nullptr;
  PFNGLSAMPLEMASKIPROC glSampleMaski = nullptr;
  PFNGLPRIMITIVERESTARTINDEXPROC glPrimitiveRestartIndex = nullptr;
  PFNGLGETINTEGERI_VPROC glGetIntegeri_v = nullptr;
  PFNGLSTENCILFUNCSEPARATEPROC glStencilFuncSeparate = nullptr;
  PFNGLSTENCILOPSEPARATEPROC glStencilOpSeparate = nullptr;
  PFNGLSTENCILMASKSEPARATEPROC glStencilMaskSeparate = nullptr;
  PFNGLPROVOKINGVERTEXPROC glProvokingVertex = nullptr;
  PFNGLMINSAMPLESHADINGPROC glMinSampleShading = nullptr;
  PFNGLPATCHPARAMETERIPROC glPatchParameteri = nullptr;
  PFNGLPOINTPARAMETERIPROC glPointParameteri = nullptr;
  PFNGLPOINTPARAMETERFPROC glPointParameterf = nullptr;
  PFNGLBINDRENDERBUFFERPROC glBindRenderbuffer = nullptr;
  PFNGLBINDTRANSFORMFEEDBACKPROC glBindTransformFeedback = nullptr;
  PFNGLBINDPROGRAMPIPELINEPROC glBindProgramPipeline = nullptr;
};

// Needs a current context. False when any entry point is missing.
bool loadHostGlProcs(HostGlProcs& procs);

}  // namespace hosting
