/*
 * Fills a HostGlProcs table by looking up each entry point by name through the loader's resolver,
 * and reports whether every lookup succeeded. Each field is resolved on its own, so a missing
 * entry point leaves only its own field null.
 */
#include "tools/hosting/host_gl_procs.h"

#include "fx/gl/gl_procs.h"

namespace hosting {

namespace {

template <typename Procedure>
bool resolve(Procedure& entry, const char* name) {
  // The resolver's untyped pointer is cast to the field's own function-pointer type; a failed
  // lookup leaves the field null.
  entry = reinterpret_cast<Procedure>(fx::resolveGlProc(name));
  return entry != nullptr;
}

}  // namespace

bool loadHostGlProcs(HostGlProcs& procs) {
  bool complete = resolve(procs.glSampleCoverage, "glSampleCoverage");
  // resolve is written before `&& complete`, so an earlier failure does not short-circuit the
  // remaining lookups; every field is attempted whatever came before.
  complete = resolve(procs.glSampleMaski, "glSampleMaski") && complete;
  complete = resolve(procs.glPrimitiveRestartIndex, "glPrimitiveRestartIndex") && complete;
  complete = resolve(procs.glGetIntegeri_v, "glGetIntegeri_v") && complete;
  complete = resolve(procs.glStencilFuncSeparate, "glStencilFuncSeparate") && complete;
  complete = resolve(procs.glStencilOpSeparate, "glStencilOpSeparate") && complete;
  complete = resolve(procs.glStencilMaskSeparate, "glStencilMaskSeparate") && complete;
  complete = resolve(procs.glProvokingVertex, "glProvokingVertex") && complete;
  complete = resolve(procs.glMinSampleShading, "glMinSampleShading") && complete;
  complete = resolve(procs.glPatchParameteri, "glPatchParameteri") && complete;
  complete = resolve(procs.glPointParameteri, "glPointParameteri") && complete;
  complete = resolve(procs.glPointParameterf, "glPointParameterf") && complete;
  complete = resolve(procs.glBindRenderbuffer, "glBindRenderbuffer") && complete;
  complete = resolve(procs.glBindTransformFeedback, "glBindTransformFeedback") && complete;
  complete = resolve(procs.glBindProgramPipeline, "glBindProgramPipeline") && complete;
  return complete;
}

}  // namespace hosting
