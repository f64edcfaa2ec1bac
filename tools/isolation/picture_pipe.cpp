/*
 * Sends pictures over a BulkEnd as a header (width, height, channels, label length), then the
 * label bytes, then width × height × channels pixel bytes. An all-zero header ends the stream. The
 * receiver checks each header against fixed limits before it resizes anything, and every read and
 * write takes the same stop flag.
 */
#include "tools/isolation/picture_pipe.h"

#include <cstring>

namespace ffgl_host {

namespace {

// What a header may announce: no picture the host makes is larger, and a header
// of garbage must not make the reader allocate gigabytes.
constexpr std::uint64_t kLargestPictureBytes = std::uint64_t(16384) * 16384 * 4;
constexpr std::uint32_t kLongestLabel = 4096;

struct Header {
  std::uint32_t width, height, channels, labelBytes;
};

}  // namespace

BulkEnd& BulkEnd::operator=(BulkEnd&& other) noexcept {
  // Without this check, a self-move would close the handle and then keep it.
  if (this != &other) {
    close();
    handle_ = other.handle_;
    // Leaving other with kNone gives the handle a single owner.
    other.handle_ = kNone;
  }
  return *this;
}

std::vector<std::string> PicturePipes::workerWords() const {
  return {std::to_string(workerReadsId_), std::to_string(workerWritesId_)};
}

void PicturePipes::releaseWorkerEnds() {
  workerReads_.close();
  workerWrites_.close();
}

bool sendPicture(BulkEnd& end, const std::string& label, std::uint32_t width, std::uint32_t height,
                 std::uint32_t channels, const std::uint8_t* bytes, const std::atomic<bool>* stop) {
  const Header header{width, height, channels, static_cast<std::uint32_t>(label.size())};
  // Stops at the first failed write; the pixel count is taken in size_t so width × height doesn't
  // wrap in 32 bits.
  return end.write(&header, sizeof header, stop) && end.write(label.data(), label.size(), stop) &&
         end.write(bytes, std::size_t{width} * height * channels, stop);
}

bool sendEndOfPictures(BulkEnd& end, const std::atomic<bool>* stop) {
  const Header header{0, 0, 0, 0};
  return end.write(&header, sizeof header, stop);
}

bool receivePicture(BulkEnd& end, Picture& picture, const std::atomic<bool>* stop) {
  Header header{};
  // An end-of-pictures header and a failed read both return false here.
  if (!end.read(&header, sizeof header, stop) || header.width == 0) return false;
  // Taken in 64 bits, so 70000 × 70000 × 4 can't wrap into a small size that would pass the limit.
  const std::uint64_t size = std::uint64_t(header.width) * header.height * header.channels;
  // A zero height or zero channel count gives size 0 and is rejected the same way.
  if (size == 0 || size > kLargestPictureBytes || header.channels > 4 || header.labelBytes > kLongestLabel) {
    return false;
  }
  picture.width = header.width;
  picture.height = header.height;
  picture.channels = header.channels;
  // The buffers are sized from the checked header before any bytes are read into them.
  picture.label.resize(header.labelBytes);
  picture.bytes.resize(static_cast<std::size_t>(size));
  return end.read(picture.label.data(), picture.label.size(), stop) &&
         end.read(picture.bytes.data(), picture.bytes.size(), stop);
}

}  // namespace ffgl_host
