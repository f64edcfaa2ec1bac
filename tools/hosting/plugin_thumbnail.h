// The picture a host shows for a plugin in its browser (code 42), read as hosts
// read it: a size query with no buffer, then a buffer of that size to fill. What
// the plugin answered is kept as it came, for a checker to judge.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/hosting/plugin_module.h"

namespace hosting {

struct ThumbnailAnswer {
  bool sizeAnswered = false;  // FF_SUCCESS to the size query
  std::uint32_t width = 0, height = 0;
  // Asked only when the size is one a host would show (see kLargestThumbnailSide).
  bool pictureAsked = false;
  bool pictureAnswered = false;  // FF_SUCCESS to the picture call
  std::uint32_t pictureWidth = 0, pictureHeight = 0;  // what that call left in the record
  std::vector<unsigned char> rgba;                    // width x height x 4 bytes, rows as the plugin wrote them
  // Bytes of the guard after the buffer that the plugin changed (at least as many
  // as it wrote past the width x height x 4 it was given).
  std::size_t writtenPast = 0;
};

// A side longer than this is no thumbnail: the picture is not asked for.
constexpr std::uint32_t kLargestThumbnailSide = 4096;

ThumbnailAnswer readThumbnail(const PluginModule& module);

// True when the plugin has a picture of the size it said, filled within its buffer.
bool hasSoundThumbnail(const ThumbnailAnswer& answer);

// "160x90", "none", or the size and what is wrong with the picture.
std::string describeThumbnail(const ThumbnailAnswer& answer);
// What breaks a host that shows the thumbnail, empty when nothing does (a plugin
// with no thumbnail included).
std::string thumbnailFault(const ThumbnailAnswer& answer);
// A failed size query that still leaves a size: hosts read the result and show
// nothing, but the answer is not the one the standard gives.
bool failedWithASize(const ThumbnailAnswer& answer);

}  // namespace hosting
