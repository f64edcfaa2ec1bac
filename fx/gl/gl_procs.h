// Run-time resolved OpenGL entry points newer than OpenGL 1.1.
#pragma once

#include "fx/gl/gl_api.h"

namespace fx {

// The 72 entry points in load order. All are required, including the ones nothing
// calls: a context that lacks any of them is not one this plugin trusts.
#define FX_GL_PROCS(X)                                         \
  X(PFNGLACTIVETEXTUREPROC, glActiveTexture)                   \
  X(PFNGLBLENDEQUATIONPROC, glBlendEquation)                   \
  X(PFNGLBLENDEQUATIONSEPARATEPROC, glBlendEquationSeparate)   \
  X(PFNGLBLENDFUNCSEPARATEPROC, glBlendFuncSeparate)           \
  X(PFNGLBLENDCOLORPROC, glBlendColor)                         \
  X(PFNGLTEXIMAGE3DPROC, glTexImage3D)                         \
  X(PFNGLTEXSUBIMAGE3DPROC, glTexSubImage3D)                   \
  X(PFNGLGENBUFFERSPROC, glGenBuffers)                         \
  X(PFNGLDELETEBUFFERSPROC, glDeleteBuffers)                   \
  X(PFNGLBINDBUFFERPROC, glBindBuffer)                         \
  X(PFNGLBUFFERDATAPROC, glBufferData)                         \
  X(PFNGLBUFFERSUBDATAPROC, glBufferSubData)                   \
  X(PFNGLMAPBUFFERRANGEPROC, glMapBufferRange)                 \
  X(PFNGLUNMAPBUFFERPROC, glUnmapBuffer)                       \
  X(PFNGLCREATESHADERPROC, glCreateShader)                     \
  X(PFNGLSHADERSOURCEPROC, glShaderSource)                     \
  X(PFNGLCOMPILESHADERPROC, glCompileShader)                   \
  X(PFNGLGETSHADERIVPROC, glGetShaderiv)                       \
  X(PFNGLGETSHADERINFOLOGPROC, glGetShaderInfoLog)             \
  X(PFNGLDELETESHADERPROC, glDeleteShader)                     \
  X(PFNGLCREATEPROGRAMPROC, glCreateProgram)                   \
  X(PFNGLATTACHSHADERPROC, glAttachShader)                     \
  X(PFNGLDETACHSHADERPROC, glDetachShader)                     \
  X(PFNGLLINKPROGRAMPROC, glLinkProgram)                       \
  X(PFNGLGETPROGRAMIVPROC, glGetProgramiv)                     \
  X(PFNGLGETPROGRAMINFOLOGPROC, glGetProgramInfoLog)           \
  X(PFNGLDELETEPROGRAMPROC, glDeleteProgram)                   \
  X(PFNGLUSEPROGRAMPROC, glUseProgram)                         \
  X(PFNGLGETUNIFORMLOCATIONPROC, glGetUniformLocation)         \
  X(PFNGLGETATTRIBLOCATIONPROC, glGetAttribLocation)           \
  X(PFNGLBINDATTRIBLOCATIONPROC, glBindAttribLocation)         \
  X(PFNGLBINDFRAGDATALOCATIONPROC, glBindFragDataLocation)     \
  X(PFNGLUNIFORM1FPROC, glUniform1f)                           \
  X(PFNGLUNIFORM2FPROC, glUniform2f)                           \
  X(PFNGLUNIFORM3FPROC, glUniform3f)                           \
  X(PFNGLUNIFORM4FPROC, glUniform4f)                           \
  X(PFNGLUNIFORM1IPROC, glUniform1i)                           \
  X(PFNGLUNIFORM2IPROC, glUniform2i)                           \
  X(PFNGLUNIFORM1FVPROC, glUniform1fv)                         \
  X(PFNGLUNIFORM2FVPROC, glUniform2fv)                         \
  X(PFNGLUNIFORM3FVPROC, glUniform3fv)                         \
  X(PFNGLUNIFORM4FVPROC, glUniform4fv)                         \
  X(PFNGLUNIFORM1IVPROC, glUniform1iv)                         \
  X(PFNGLUNIFORMMATRIX3FVPROC, glUniformMatrix3fv)             \
  X(PFNGLUNIFORMMATRIX4FVPROC, glUniformMatrix4fv)             \
  X(PFNGLGENVERTEXARRAYSPROC, glGenVertexArrays)               \
  X(PFNGLDELETEVERTEXARRAYSPROC, glDeleteVertexArrays)         \
  X(PFNGLBINDVERTEXARRAYPROC, glBindVertexArray)               \
  X(PFNGLENABLEVERTEXATTRIBARRAYPROC, glEnableVertexAttribArray) \
  X(PFNGLDISABLEVERTEXATTRIBARRAYPROC, glDisableVertexAttribArray) \
  X(PFNGLVERTEXATTRIBPOINTERPROC, glVertexAttribPointer)       \
  X(PFNGLVERTEXATTRIBDIVISORPROC, glVertexAttribDivisor)       \
  X(PFNGLDRAWARRAYSINSTANCEDPROC, glDrawArraysInstanced)       \
  X(PFNGLDRAWELEMENTSINSTANCEDPROC, glDrawElementsInstanced)   \
  X(PFNGLGENFRAMEBUFFERSPROC, glGenFramebuffers)               \
  X(PFNGLDELETEFRAMEBUFFERSPROC, glDeleteFramebuffers)         \
  X(PFNGLBINDFRAMEBUFFERPROC, glBindFramebuffer)               \
  X(PFNGLFRAMEBUFFERTEXTURE2DPROC, glFramebufferTexture2D)     \
  X(PFNGLFRAMEBUFFERTEXTURELAYERPROC, glFramebufferTextureLayer) \
  X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, glCheckFramebufferStatus) \
  X(PFNGLBLITFRAMEBUFFERPROC, glBlitFramebuffer)               \
  X(PFNGLDRAWBUFFERSPROC, glDrawBuffers)                       \
  X(PFNGLGENERATEMIPMAPPROC, glGenerateMipmap)                 \
  X(PFNGLCLEARBUFFERFVPROC, glClearBufferfv)                   \
  X(PFNGLFENCESYNCPROC, glFenceSync)                           \
  X(PFNGLCLIENTWAITSYNCPROC, glClientWaitSync)                 \
  X(PFNGLDELETESYNCPROC, glDeleteSync)                         \
  X(PFNGLGETSTRINGIPROC, glGetStringi)                         \
  X(PFNGLGENSAMPLERSPROC, glGenSamplers)                       \
  X(PFNGLDELETESAMPLERSPROC, glDeleteSamplers)                 \
  X(PFNGLBINDSAMPLERPROC, glBindSampler)                       \
  X(PFNGLSAMPLERPARAMETERIPROC, glSamplerParameteri)

struct GlProcs {
#define FX_GL_PROC_MEMBER(type, name) type name = nullptr;
  FX_GL_PROCS(FX_GL_PROC_MEMBER)
#undef FX_GL_PROC_MEMBER
};

constexpr int kGlProcCount = 72;

// Process-wide: every instance of the plugin draws in contexts of the same host,
// so one table serves them all.
extern GlProcs glProcs;

// The address of an entry point, or null. Five answers of the platform lookup
// (0, 1, 2, 3 and -1) are known failure values and fall through to the system
// library's own export.
void* resolveGlProc(const char* name);

// Fills glProcs; 0 when all 72 resolved, 1 when any is missing. Once a load is
// complete, later calls return 0 without touching the table.
int loadGlProcs();

// -1 never tried, 0 complete, 1 incomplete.
int glProcsLoadState();

}  // namespace fx
