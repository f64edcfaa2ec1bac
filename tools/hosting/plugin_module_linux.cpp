#include <dlfcn.h>

#include <string>

#include "tools/hosting/module_library.h"

namespace hosting {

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
  // A bare file name means a file in the working directory, as for any host given
  // a plugin path, not a search through the system's library folders.
  const std::string file = path.find('/') == std::string::npos ? "./" + path : path;
  void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* reason = dlerror();
    error = reason ? reason : "dlopen failed for " + path;
    return nullptr;
  }
  return std::make_unique<DlLibrary>(handle);
}

}  // namespace hosting
