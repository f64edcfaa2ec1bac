// For its lifetime, transfers into the plugin's own textures read no host buffer
// and follow no host pixel-store setting: no pixel unpack buffer is bound (with one
// bound, an allocation's null pixels would be an offset into it) and the unpack
// pixel store is GL's default with rows packed without padding. Everything is put
// back as the host had it.
#pragma once

#include "fx/gl/gl_api.h"

namespace fx {

class PixelUnpackScope {
 public:
  PixelUnpackScope();
  ~PixelUnpackScope();
  PixelUnpackScope(const PixelUnpackScope&) = delete;
  PixelUnpackScope& operator=(const PixelUnpackScope&) = delete;

 private:
  static constexpr int kStoreItems = 8;
  GLint buffer_ = 0;
  GLint store_[kStoreItems] = {};
};

}  // namespace fx
