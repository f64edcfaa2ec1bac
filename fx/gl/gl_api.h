// The platform's own OpenGL headers: types, enums and the OpenGL 1.1 functions that
// the system GL library exports directly. Everything newer goes through GlProcs.
#pragma once

#if defined(_WIN32)
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

#include <GL/gl.h>
#include <GL/glext.h>
