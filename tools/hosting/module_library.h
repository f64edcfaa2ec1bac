// The platform part of loading a plugin module: open a shared library and look up
// an export. dlopen on Linux and macOS, LoadLibrary on Windows.
#pragma once

#include <memory>
#include <string>

namespace hosting {

class ModuleLibrary {
 public:
  virtual ~ModuleLibrary() = default;
  // The export's address, or null when the library has no such symbol.
  virtual void* symbol(const char* name) const = 0;
};

// Opens the library at `path`. On failure returns null and puts the system's own
// reason (dlerror text, Windows error code) into `error`.
std::unique_ptr<ModuleLibrary> openModuleLibrary(const std::string& path, std::string& error);

}  // namespace hosting
