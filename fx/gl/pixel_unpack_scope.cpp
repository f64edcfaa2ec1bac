/*
 * Saves the unpack buffer binding and eight pixel-store values on construction, switches each one
 * to the table's value, and on destruction sets back only what it changed.
 */
#include "fx/gl/pixel_unpack_scope.h"

#include "fx/gl/gl_procs.h"

namespace fx {

namespace {

struct StoreItem {
  GLenum name;
  GLint value;  // while the scope lasts
};

// The values for the scope: alignment 1 so that rows carry no padding, and every other item at
// GL's default.
constexpr StoreItem kUnpackStore[] = {
    {GL_UNPACK_ALIGNMENT, 1},   {GL_UNPACK_ROW_LENGTH, 0},  {GL_UNPACK_IMAGE_HEIGHT, 0}, {GL_UNPACK_SKIP_PIXELS, 0},
    {GL_UNPACK_SKIP_ROWS, 0},   {GL_UNPACK_SKIP_IMAGES, 0}, {GL_UNPACK_SWAP_BYTES, 0},   {GL_UNPACK_LSB_FIRST, 0},
};

}  // namespace

PixelUnpackScope::PixelUnpackScope() {
  static_assert(sizeof kUnpackStore / sizeof kUnpackStore[0] == kStoreItems, "one saved value per item");
  glGetIntegerv(GL_PIXEL_UNPACK_BUFFER_BINDING, &buffer_);
  if (buffer_ != 0) glProcs.glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
  for (int i = 0; i < kStoreItems; ++i) {
    glGetIntegerv(kUnpackStore[i].name, &store_[i]);
    // A value already at the table's setting is neither set here nor restored later.
    if (store_[i] != kUnpackStore[i].value) glPixelStorei(kUnpackStore[i].name, kUnpackStore[i].value);
  }
}

PixelUnpackScope::~PixelUnpackScope() {
  for (int i = 0; i < kStoreItems; ++i) {
    if (store_[i] != kUnpackStore[i].value) glPixelStorei(kUnpackStore[i].name, store_[i]);
  }
  if (buffer_ != 0) glProcs.glBindBuffer(GL_PIXEL_UNPACK_BUFFER, static_cast<GLuint>(buffer_));
}

}  // namespace fx
