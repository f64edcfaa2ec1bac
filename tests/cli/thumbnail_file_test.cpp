// The thumbnail the module carries (host/thumbnail.pam) is the plugin's own picture
// of today: made again through the built plugin by the command that made it, it
// comes out as the file holds it. A change to the effect's look that leaves the
// thumbnail behind fails here until `./orvan thumbnail` has been run. And `ffgl-host
// info` shows an author the thumbnail as a host receives it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "tests/cli/command_run.h"

namespace cli_testing {
namespace {

// The pixels of a PAM file as ffmpeg writes it, after its ENDHDR line.
std::string pamPixels(const std::string& bytes) {
  const std::size_t end = bytes.find("ENDHDR\n");
  return end == std::string::npos ? std::string() : bytes.substr(end + 7);
}

TEST(ThumbnailFile, IsWhatThePluginDrawsToday) {
  const TemporaryFolder folder;
  const CommandResult made = runCommand(
      "bash", {ORVAN_SOURCE_DIR "/tools/make_thumbnail.sh", ORVAN_FFGL_HOST, folder.file("thumbnail.pam"), ORVAN_MODULE_PATH});
  ASSERT_EQ(made.exitCode, 0) << made.out << made.err;
  const std::string fresh = readFile(folder.file("thumbnail.pam"));
  const std::string kept = readFile(ORVAN_SOURCE_DIR "/host/thumbnail.pam");
  ASSERT_EQ(fresh.substr(0, fresh.size() - pamPixels(fresh).size()),
            kept.substr(0, kept.size() - pamPixels(kept).size()));
  const std::string freshPixels = pamPixels(fresh);
  const std::string keptPixels = pamPixels(kept);
  ASSERT_EQ(freshPixels.size(), keptPixels.size());
  ASSERT_EQ(freshPixels.size(), 160u * 90u * 4u);
  // Another processor's rasteriser may round a last bit otherwise; a change of
  // look, layout or colour moves far more than that.
  int largest = 0;
  for (std::size_t i = 0; i < freshPixels.size(); ++i) {
    largest = std::max(largest, std::abs(static_cast<unsigned char>(freshPixels[i]) -
                                         static_cast<unsigned char>(keptPixels[i])));
  }
  EXPECT_LE(largest, 3) << "host/thumbnail.pam is out of date: ./orvan thumbnail makes it again";
}

TEST(ThumbnailFile, InfoShowsItsSizeAndWritesItAsAHostReceivesIt) {
  const TemporaryFolder folder;
  const CommandResult info =
      runCommand(ORVAN_FFGL_HOST, {"info", "--thumbnail", folder.file("thumbnail.png"), ORVAN_MODULE_PATH});
  ASSERT_EQ(info.exitCode, 0) << info.out << info.err;
  EXPECT_NE(info.out.find("\n  thumbnail    160x90\n"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("thumbnail (160x90) written to " + folder.file("thumbnail.png")), std::string::npos);
  // The PNG back as raw RGBA, top row first: the bytes the plugin handed over.
  const CommandResult decoded = runCommand("ffmpeg", {"-v", "error", "-i", folder.file("thumbnail.png"), "-f",
                                                      "rawvideo", "-pix_fmt", "rgba", folder.file("thumbnail.rgba")});
  ASSERT_EQ(decoded.exitCode, 0) << decoded.err;
  EXPECT_TRUE(readFile(folder.file("thumbnail.rgba")) == pamPixels(readFile(ORVAN_SOURCE_DIR "/host/thumbnail.pam")));
}

TEST(ThumbnailFile, InfoSaysWhenAPluginHasNone) {
  const std::string minimal = ORVAN_CHECK_MODULE_DIR "/minimal_effect" MODULE_SUFFIX;
  const CommandResult info = runCommand(ORVAN_FFGL_HOST, {"info", minimal});
  ASSERT_EQ(info.exitCode, 0) << info.out << info.err;
  EXPECT_NE(info.out.find("\n  thumbnail    none\n"), std::string::npos) << info.out;
  const TemporaryFolder folder;
  const CommandResult write = runCommand(ORVAN_FFGL_HOST, {"info", "--thumbnail", folder.file("none.png"), minimal});
  EXPECT_EQ(write.exitCode, 1);
  EXPECT_NE(write.err.find("--thumbnail: the plugin has no thumbnail to write (none)"), std::string::npos) << write.err;
}

}  // namespace
}  // namespace cli_testing
