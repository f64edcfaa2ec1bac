// The report files are written as regular files only: a FIFO, a device or a
// socket at the path (put there by anyone, the module's processes included) is
// refused at once with a reason, never waited on, and every write error counts.
#pragma once

#include <string>

namespace ffgl_host {

// False with the reason ("check.xml is a FIFO, not a regular file") when the file
// was not written whole.
bool writeRegularFile(const std::string& path, const std::string& text, std::string& error);

}  // namespace ffgl_host
