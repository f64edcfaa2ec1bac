// Pictures between a verb's host process and its worker: a pipe each way beside
// the channel, for bytes in bulk (a 1920x1080 frame is 8 MB) that the channel's
// lines are not made for. The worker's ends are inherited, and named on its
// command line as the channel is. The host's ends never block for good: each
// wait also looks at a stop flag, set once the worker and every process of the
// plugin have ended, so that no process the plugin started can keep the host
// waiting by holding a pipe open.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ffgl_host {

// One end of a bulk pipe.
class BulkEnd {
 public:
  BulkEnd() = default;
  explicit BulkEnd(std::intptr_t handle) : handle_(handle) {}
  BulkEnd(BulkEnd&& other) noexcept : handle_(other.handle_) { other.handle_ = kNone; }
  BulkEnd& operator=(BulkEnd&& other) noexcept;
  BulkEnd(const BulkEnd&) = delete;
  BulkEnd& operator=(const BulkEnd&) = delete;
  ~BulkEnd() { close(); }

  bool isOpen() const { return handle_ != kNone; }
  // All of `size` bytes; false once the other end is gone or `stop` is set.
  bool write(const void* data, std::size_t size, const std::atomic<bool>* stop = nullptr);
  bool read(void* data, std::size_t size, const std::atomic<bool>* stop = nullptr);
  void close();

 private:
  static constexpr std::intptr_t kNone = -1;
  std::intptr_t handle_ = kNone;
};

// The host's side of one worker's two pipes.
class PicturePipes {
 public:
  // Before the worker starts.
  bool open(std::string& error);
  // The two words the worker adopts its ends by: pictures to it, pictures from it.
  std::vector<std::string> workerWords() const;
  // Once the worker has started (it has said something): the host's copies of
  // the worker's ends are closed, so that the pipes end with the worker.
  void releaseWorkerEnds();

  BulkEnd& toWorker() { return toWorker_; }
  BulkEnd& fromWorker() { return fromWorker_; }

 private:
  BulkEnd toWorker_, fromWorker_;       // the host's ends
  BulkEnd workerReads_, workerWrites_;  // the worker's, until it has them
  std::intptr_t workerReadsId_ = -1, workerWritesId_ = -1;
};

// In the worker: its ends from the two words; false when they are no pipe.
bool adoptPicturePipes(const std::string& toWorkerWord, const std::string& fromWorkerWord, BulkEnd& fromHost,
                       BulkEnd& toHost);

// One picture on a bulk pipe: a header (size, bytes per pixel, a label), then
// the bytes. A picture of width 0 ends the stream.
struct Picture {
  std::uint32_t width = 0, height = 0, channels = 0;
  std::string label;
  std::vector<std::uint8_t> bytes;  // width x height x channels
};

bool sendPicture(BulkEnd& end, const std::string& label, std::uint32_t width, std::uint32_t height,
                 std::uint32_t channels, const std::uint8_t* bytes, const std::atomic<bool>* stop = nullptr);
bool sendEndOfPictures(BulkEnd& end, const std::atomic<bool>* stop = nullptr);
// False at the end of the stream (a picture of width 0), or when the pipe broke.
bool receivePicture(BulkEnd& end, Picture& picture, const std::atomic<bool>* stop = nullptr);

}  // namespace ffgl_host
