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
  ffgl::GetThumbnailStruct size{};
  answer.sizeAnswered = module.callPointer(ffgl::FF_GET_THUMBNAIL, &size).UIntValue == ffgl::FF_SUCCESS;
  answer.width = size.width;
  answer.height = size.height;
  if (!answer.sizeAnswered || answer.width == 0 || answer.height == 0 || answer.width > kLargestThumbnailSide ||
      answer.height > kLargestThumbnailSide) {
    return answer;
  }
  const std::size_t pictureBytes = std::size_t{answer.width} * answer.height * 4;
  std::vector<unsigned char> buffer(pictureBytes + kGuardBytes, kGuardByte);
  ffgl::GetThumbnailStruct picture{answer.width, answer.height, buffer.data()};
  answer.pictureAsked = true;
  answer.pictureAnswered = module.callPointer(ffgl::FF_GET_THUMBNAIL, &picture).UIntValue == ffgl::FF_SUCCESS;
  answer.pictureWidth = picture.width;
  answer.pictureHeight = picture.height;
  const auto pictureEnd = buffer.begin() + static_cast<std::ptrdiff_t>(pictureBytes);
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

}  // namespace hosting
