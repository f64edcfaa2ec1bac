// The two platform lookups behind resolveGlProc. On Windows they are
// wglGetProcAddress and opengl32.dll's own exports; elsewhere the system GL
// libraries stand in for both.
#pragma once

namespace fx {

// The context-level lookup (wglGetProcAddress). May answer with a known failure
// value instead of null.
void* platformContextProcAddress(const char* name);

// The system GL library's own export of the name, or null.
void* platformLibraryProcAddress(const char* name);

}  // namespace fx
