// The picture a host shows for the plugin in its browser (code 42): asked first with
// no buffer for its size, then with a buffer of that size, which the plugin fills
// with exactly width x height x 4 bytes: the picture of host/thumbnail.pam.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/host_fixture.h"

namespace {

using testing_support::ModuleTest;

struct Picture {
  std::uint32_t width = 0, height = 0;
  std::vector<unsigned char> rgba;
};

// The PAM file as ffmpeg writes it: a text header of NAME VALUE lines up to ENDHDR.
Picture readPam(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const std::size_t end = bytes.find("ENDHDR\n");
  Picture picture;
  if (bytes.rfind("P7\n", 0) != 0 || end == std::string::npos) return picture;
  std::istringstream header(bytes.substr(3, end - 3));
  std::string name;
  std::string value;
  while (header >> name >> value) {
    if (name == "WIDTH") picture.width = static_cast<std::uint32_t>(std::stoul(value));
    if (name == "HEIGHT") picture.height = static_cast<std::uint32_t>(std::stoul(value));
  }
  picture.rgba.assign(bytes.begin() + static_cast<std::ptrdiff_t>(end + 7), bytes.end());
  return picture;
}

TEST_F(ModuleTest, ThumbnailSizeQueryAnswersTheSizeOfThePictureFile) {
  const Picture file = readPam(ORVAN_THUMBNAIL_FILE);
  ASSERT_EQ(file.rgba.size(), std::size_t{file.width} * file.height * 4);
  ffgl::GetThumbnailStruct query{};
  EXPECT_EQ(module().callPointer(ffgl::FF_GET_THUMBNAIL, &query).UIntValue, ffgl::FF_SUCCESS);
  EXPECT_EQ(query.width, 160u);
  EXPECT_EQ(query.height, 90u);
  EXPECT_EQ(query.width, file.width);
  EXPECT_EQ(query.height, file.height);
}

TEST_F(ModuleTest, ThumbnailWritesThePictureOfTheFileAndNotOneByteMore) {
  const Picture file = readPam(ORVAN_THUMBNAIL_FILE);
  constexpr std::size_t kGuard = 256;
  constexpr unsigned char kUntouched = 0xA5;
  std::vector<unsigned char> buffer(file.rgba.size() + 2 * kGuard, kUntouched);
  ffgl::GetThumbnailStruct query{0, 0, buffer.data() + kGuard};
  ASSERT_EQ(module().callPointer(ffgl::FF_GET_THUMBNAIL, &query).UIntValue, ffgl::FF_SUCCESS);
  ASSERT_EQ(std::size_t{query.width} * query.height * 4, file.rgba.size());
  EXPECT_TRUE(std::equal(file.rgba.begin(), file.rgba.end(), buffer.begin() + kGuard));
  for (std::size_t i = 0; i < kGuard; ++i) {
    ASSERT_EQ(buffer[i], kUntouched) << "written " << kGuard - i << " bytes before the buffer";
    ASSERT_EQ(buffer[buffer.size() - 1 - i], kUntouched) << "written past the buffer's end";
  }
}

// A placeholder (one colour, or see-through) would pass the comparisons above: the
// picture is opaque, as a browser tile is, and holds the many colours of a render.
TEST_F(ModuleTest, ThumbnailIsAnOpaqueRenderNotAPlaceholder) {
  const Picture file = readPam(ORVAN_THUMBNAIL_FILE);
  std::set<std::uint32_t> colours;
  for (std::size_t i = 0; i + 3 < file.rgba.size(); i += 4) {
    ASSERT_EQ(file.rgba[i + 3], 255) << "pixel " << i / 4;
    colours.insert(file.rgba[i] << 16 | file.rgba[i + 1] << 8 | file.rgba[i + 2]);
  }
  EXPECT_GT(colours.size(), 500u);
}

}  // namespace
