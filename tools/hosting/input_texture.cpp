/*
 * Builds the host's input texture from a premultiplied RGBA8 picture. create checks the picture
 * and settles the allocation size, then gets a GL name and, when the allocation is larger than the
 * picture, paints it all with a marker colour. It then hands the picture to upload, which writes
 * only the Width x Height corner. The object owns the GL name until it is destroyed, and record
 * reports both sizes so a plugin can tell the used region from the allocation.
 */
#include "tools/hosting/input_texture.h"

#include "tools/hosting/texture_upload.h"

namespace hosting {

namespace {

constexpr Rgba8 kUnusedTexelColour = {255, 0, 255, 255};

// True only for a non-empty picture whose buffer holds exactly 4 bytes per pixel; a 2x3 picture
// needs 24 bytes, so 23 or 25 fails.
bool hasPictureSize(const Image& picture) {
  return picture.width > 0 && picture.height > 0 &&
         picture.pixels.size() == std::size_t{picture.width} * picture.height * 4;
}

}  // namespace

std::unique_ptr<InputTexture> InputTexture::create(const Image& picture, std::uint32_t hardwareWidth,
                                                   std::uint32_t hardwareHeight, std::string& error) {
  if (!hasPictureSize(picture)) {
    error = "input picture has no pixels or the wrong number of them";
    return nullptr;
  }
  // Zero means the picture's own size on that axis, so (0, 0) allocates exactly width x height and
  // skips the padding pass below.
  if (hardwareWidth == 0) hardwareWidth = picture.width;
  if (hardwareHeight == 0) hardwareHeight = picture.height;
  if (hardwareWidth < picture.width || hardwareHeight < picture.height) {
    error = "input texture allocation is smaller than its picture";
    return nullptr;
  }
  const GLuint name = createRgba8Texture(hardwareWidth, hardwareHeight, GL_LINEAR);
  if (name == 0) {
    error = "GL gives no texture name for the input";
    return nullptr;
  }
  // The whole allocation is painted first and the picture is then written over its bottom-left
  // corner, so only texels at x >= Width or y >= Height keep the marker colour; a 100x50 picture
  // in 128x64 leaves 28 columns and 14 rows of it.
  if (hardwareWidth != picture.width || hardwareHeight != picture.height) {
    const Image padding = Image::filled(hardwareWidth, hardwareHeight, kUnusedTexelColour);
    uploadTexels(name, 0, 0, hardwareWidth, hardwareHeight, padding.pixels.data());
  }
  // From here the object owns the name and its destructor deletes it; upload's size checks already
  // hold, since width and height come from this same picture.
  auto texture = std::make_unique<InputTexture>(name, picture.width, picture.height, hardwareWidth, hardwareHeight);
  texture->upload(picture);
  return texture;
}

InputTexture::InputTexture(GLuint name, std::uint32_t width, std::uint32_t height, std::uint32_t hardwareWidth,
                           std::uint32_t hardwareHeight)
    : name_(name), width_(width), height_(height), hardwareWidth_(hardwareWidth), hardwareHeight_(hardwareHeight) {}

InputTexture::~InputTexture() { glDeleteTextures(1, &name_); }

ffgl::FFGLTextureStruct InputTexture::record() const {
  ffgl::FFGLTextureStruct record{};
  record.Width = width_;
  record.Height = height_;
  record.HardwareWidth = hardwareWidth_;
  record.HardwareHeight = hardwareHeight_;
  record.Handle = name_;
  return record;
}

bool InputTexture::upload(const Image& picture) const {
  // Refuses any picture not exactly the creation size, so the write stays inside the width_ x
  // height_ corner and the padding outside it is never rewritten.
  if (!hasPictureSize(picture) || picture.width != width_ || picture.height != height_) return false;
  uploadTexels(name_, 0, 0, width_, height_, picture.pixels.data());
  return true;
}

}  // namespace hosting
