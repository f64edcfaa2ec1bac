#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "tools/hosting/module_library.h"

namespace hosting {

namespace {

class WindowsLibrary final : public ModuleLibrary {
 public:
  explicit WindowsLibrary(HMODULE handle) : handle_(handle) {}
  ~WindowsLibrary() override { FreeLibrary(handle_); }

  void* symbol(const char* name) const override { return reinterpret_cast<void*>(GetProcAddress(handle_, name)); }

 private:
  HMODULE handle_;
};

}  // namespace

std::unique_ptr<ModuleLibrary> openModuleLibrary(const std::string& path, std::string& error) {
  HMODULE handle = LoadLibraryA(path.c_str());
  if (!handle) {
    // The code is what a user reports: 126 means the module or a DLL it needs is
    // missing (a runtime it was not linked against statically), 193 a module of the
    // wrong architecture.
    error = "LoadLibrary failed with error " + std::to_string(GetLastError());
    return nullptr;
  }
  return std::make_unique<WindowsLibrary>(handle);
}

}  // namespace hosting
