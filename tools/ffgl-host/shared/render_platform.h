// The two things the render verbs need from the operating system besides child
// processes: whether a person watches the error stream, and the tool's own environment.
#pragma once

#include <string>

namespace ffgl_host {

bool standardErrorIsTerminal();

// Sets the variable in this process's environment, replacing any value it had, so
// that a plugin loaded into the process reads it.
void setEnvironmentVariable(const std::string& name, const std::string& value);

}  // namespace ffgl_host
