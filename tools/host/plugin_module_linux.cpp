#include <dlfcn.h>

#include "tools/host/module_library.h"

namespace host {

namespace {

class DlLibrary final : public ModuleLibrary {
 public:
  explicit DlLibrary(void* handle) : handle_(handle) {}
  ~DlLibrary() override { dlclose(handle_); }

  void* symbol(const char* name) const override { return dlsym(handle_, name); }

 private:
  void* handle_;
};

}  // namespace

std::unique_ptr<ModuleLibrary> openModuleLibrary(const std::string& path, std::string& error) {
  // RTLD_LOCAL keeps the plugin's symbols out of the host's namespace, as in a real
  // host where several plugins built on the same framework are loaded side by side.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* reason = dlerror();
    error = reason ? reason : "dlopen failed for " + path;
    return nullptr;
  }
  return std::make_unique<DlLibrary>(handle);
}

}  // namespace host
