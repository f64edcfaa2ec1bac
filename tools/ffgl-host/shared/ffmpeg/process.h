// ffmpeg (or ffprobe) run as a child process from an argument vector, never through
// a shell, with one pipe: we feed its standard input (encoding) or read its
// standard output (decoding, probing). Its standard error stays ours, so its own
// error messages reach the user.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace ffgl_host {

class FfmpegProcess {
 public:
  enum class Pipe { ToItsInput, FromItsOutput };

  // Starts arguments[0], looked up on PATH, with the rest as its arguments. The
  // other standard stream (output when feeding, input when reading) is the null
  // device. On failure returns null with the reason.
  static std::unique_ptr<FfmpegProcess> start(const std::vector<std::string>& arguments, Pipe pipe, std::string& error);

  virtual ~FfmpegProcess() = default;

  // Writes all of `size` bytes; false once the child has stopped reading.
  virtual bool write(const void* data, std::size_t size) = 0;
  // Reads until `size` bytes arrived or the child closed its output; returns the
  // number read.
  virtual std::size_t read(void* data, std::size_t size) = 0;
  // Closes our end of the pipe, waits for the child and returns its exit status;
  // -1 when it ended by a signal or could not be waited for.
  virtual int finish() = 0;
  // Ends a child whose remaining work is no longer wanted, and waits for it.
  virtual void stop() = 0;
};

// True when `program` can be started from PATH; otherwise false with the message a
// user needs to fix it.
bool findProgram(const std::string& program, std::string& error);

}  // namespace ffgl_host
