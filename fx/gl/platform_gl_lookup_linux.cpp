#include <dlfcn.h>

#include "fx/gl/platform_gl_lookup.h"

namespace fx {

// With GLVND, eglGetProcAddress and glXGetProcAddress hand out dispatch stubs even
// for names no driver implements, so a miss could never be seen. The libraries'
// own symbol tables can say no: libOpenGL stands in for the context lookup and
// libGL for the system library. The handles stay open for the life of the process.

void* platformContextProcAddress(const char* name) {
  static void* const library = dlopen("libOpenGL.so.0", RTLD_LAZY | RTLD_LOCAL);
  return library ? dlsym(library, name) : nullptr;
}

void* platformLibraryProcAddress(const char* name) {
  static void* const library = dlopen("libGL.so.1", RTLD_LAZY | RTLD_LOCAL);
  return library ? dlsym(library, name) : nullptr;
}

}  // namespace fx
