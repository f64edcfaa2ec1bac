#include "fx/gl/gl_api.h"
#include "fx/gl/platform_gl_lookup.h"

namespace fx {

namespace {

// The host has opengl32.dll loaded already; taking that module avoids the DLL
// search order, which would look in the current and application folders first and
// could pick up a planted copy. Otherwise only the system folder is searched.
HMODULE openGlModule() {
  static const HMODULE module = [] {
    HMODULE loaded = GetModuleHandleA("opengl32.dll");
    if (!loaded) loaded = LoadLibraryExA("opengl32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    return loaded;
  }();
  return module;
}

}  // namespace

void* platformContextProcAddress(const char* name) {
  return reinterpret_cast<void*>(wglGetProcAddress(name));
}

void* platformLibraryProcAddress(const char* name) {
  const HMODULE module = openGlModule();
  return module ? reinterpret_cast<void*>(GetProcAddress(module, name)) : nullptr;
}

}  // namespace fx
