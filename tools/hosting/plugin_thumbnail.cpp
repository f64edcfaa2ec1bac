/*
 * Asks a plugin for its thumbnail in two calls and keeps every answer for judging. readThumbnail
 * first sends a zeroed record to learn the size, then, for a size from 1 to kLargestThumbnailSide,
 * a buffer of width x height x 4 bytes followed by a guard. hasSoundThumbnail, thumbnailFault and
 * describeThumbnail then read the same ThumbnailAnswer, checking its flags in the order the calls
 * were made.
 */
#include "tools/hosting/plugin_thumbnail.h"

#include <algorithm>

namespace hosting {

namespace {

// Room after the picture for a plugin that writes more than it was asked to: what
// it changes there is counted instead of corrupting the host's memory.
constexpr std::size_t kGuardBytes = 64 * 1024;
constexpr unsigned char kGuardByte = 0xA5;

}  // namespace

ThumbnailAnswer readThumbnail(const PluginModule& module) {
  ThumbnailAnswer answer;
  // A zeroed record carries a null buffer, so this call can only report a size.
  ffgl::GetThumbnailStruct size{};
  answer.sizeAnswered = module.callPointer(ffgl::FF_GET_THUMBNAIL, &size).UIntValue == ffgl::FF_SUCCESS;
  answer.width = size.width;
  answer.height = size.height;
  if (!answer.sizeAnswered || answer.width == 0 || answer.height == 0 || answer.width > kLargestThumbnailSide ||
      answer.height > kLargestThumbnailSide) {
    return answer;
  }
  // The largest side of 4096 gives 4096 x 4096 x 4 = 67,108,864 bytes, so the product cannot
  // overflow size_t here.
  const std::size_t pictureBytes = std::size_t{answer.width} * answer.height * 4;
  std::vector<unsigned char> buffer(pictureBytes + kGuardBytes, kGuardByte);
  ffgl::GetThumbnailStruct picture{answer.width, answer.height, buffer.data()};
  answer.pictureAsked = true;
  answer.pictureAnswered = module.callPointer(ffgl::FF_GET_THUMBNAIL, &picture).UIntValue == ffgl::FF_SUCCESS;
  answer.pictureWidth = picture.width;
  answer.pictureHeight = picture.height;
  const auto pictureEnd = buffer.begin() + static_cast<std::ptrdiff_t>(pictureBytes);
  // Counts only guard bytes that no longer hold the fill value, and the buffer is cut back to the
  // picture before it is kept.
  answer.writtenPast = static_cast<std::size_t>(
      std::count_if(pictureEnd, buffer.end(), [](unsigned char byte) { return byte != kGuardByte; }));
  buffer.resize(pictureBytes);
  answer.rgba = std::move(buffer);
  return answer;
}

bool hasSoundThumbnail(const ThumbnailAnswer& answer) {
  return answer.pictureAnswered && answer.pictureWidth == answer.width && answer.pictureHeight == answer.height &&
         answer.writtenPast == 0;
}

namespace {

std::string sizeText(std::uint32_t width, std::uint32_t height) {
  return std::to_string(width) + "x" + std::to_string(height);
}

}  // namespace

std::string thumbnailFault(const ThumbnailAnswer& answer) {
  // No size answer means no thumbnail at all, which is not a fault.
  if (!answer.sizeAnswered) return "";
  if (!answer.pictureAsked) {
    return "a size no host shows (" + sizeText(answer.width, answer.height) + "; a side from 1 to " +
           std::to_string(kLargestThumbnailSide) + ")";
  }
  if (!answer.pictureAnswered) return "the size query answered, the call for the picture failed";
  if (answer.pictureWidth != answer.width || answer.pictureHeight != answer.height) {
    return "the size query answered " + sizeText(answer.width, answer.height) + ", the call for the picture " +
           sizeText(answer.pictureWidth, answer.pictureHeight);
  }
  if (answer.writtenPast > 0) {
    return "wrote " + std::to_string(answer.writtenPast) + " bytes past the " +
           std::to_string(std::size_t{answer.width} * answer.height * 4) + " of its buffer (" +
           sizeText(answer.width, answer.height) + " x 4)";
  }
  return "";
}

bool failedWithASize(const ThumbnailAnswer& answer) {
  // Distinguishes a failed size query that still wrote a nonzero width or height from one that
  // left the zeroed record untouched.
  return !answer.sizeAnswered && (answer.width != 0 || answer.height != 0);
}

std::string describeThumbnail(const ThumbnailAnswer& answer) {
  const std::string size = sizeText(answer.width, answer.height);
  // Checks the failed-with-a-size case first, since a plain "none" would hide the size that was
  // left behind.
  if (failedWithASize(answer)) return "none (code 42 failed, yet left the size " + size + ")";
  if (!answer.sizeAnswered) return "none";
  const std::string fault = thumbnailFault(answer);
  return fault.empty() ? size : size + ", but " + fault;
}

}  // namespace hosting
