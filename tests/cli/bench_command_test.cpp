// ffgl-host bench as a user runs it, on one small case, and the shader folding
// behind its "modes folded" baseline.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/cli/command_run.h"
#include "tools/ffgl-host/bench/mode_folding.h"

namespace cli_testing {
namespace {

TEST(BenchModeFolding, TurnsEachNamedUniformIntoAConstant) {
  const std::string source =
      "#version 410 core\nuniform int uLook;\nuniform int uLookAlike;\nuniform float uTime;\n"
      "uniform int uOldestFront;\nvoid main() {}\n";
  std::string error;
  const std::string folded = ffgl_host::foldModes(source, {{"uLook", 7}, {"uOldestFront", 1}}, error);
  EXPECT_EQ(folded,
            "#version 410 core\nconst int uLook = 7;\nuniform int uLookAlike;\nuniform float uTime;\n"
            "const int uOldestFront = 1;\nvoid main() {}\n")
      << error;
}

TEST(BenchModeFolding, RefusesAModeTheSourceDoesNotDeclareOnce) {
  std::string error;
  EXPECT_EQ(ffgl_host::foldModes("uniform float uLook;\n", {{"uLook", 0}}, error), "");
  EXPECT_NE(error.find("uniform int uLook;"), std::string::npos) << error;
  error.clear();
  EXPECT_EQ(ffgl_host::foldModes("uniform int uBg;\nuniform int uBg;\n", {{"uBg", 1}}, error), "");
  EXPECT_FALSE(error.empty());
}

// One frame of the smallest case: every baseline builds and draws (the bench refuses
// to run when its history's occupancy is not the one the effect would record), the
// plugin's own draws are timed by name, and the JSON carries what tracking reads.
// Times themselves are not judged here.
TEST(BenchCommand, TimesOneCaseAndReportsItAsJson) {
  const CommandResult result = runCommand(ORVAN_FFGL_HOST, {"bench", "--json", "--only", "default 640x360", "--frames",
                                                            "1", "--warmup", "2", ORVAN_MODULE_PATH});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  for (const char* key :
       {"\"label\": \"default 640x360\"", "\"plugin\"", "\"copy\"", "\"floorSum\"", "\"trailPass\"", "\"trailFolded\"",
        "\"passToFloor\"", "\"foldedToFloor\"", "\"passToFolded\"", "\"readsPerOutputPixel\"",
        "\"historyBytes\": 29491200", "\"pluginDraws\"", "\"label\": \"capture\"", "\"label\": \"occupancy tiles\"",
        "\"label\": \"occupancy spread\"", "\"label\": \"copy mask\"", "\"label\": \"trail\"",
        "\"label\": \"final (live front)\"", "\"replicaToTimedDraws\""}) {
    EXPECT_NE(result.out.find(key), std::string::npos) << key << "\n" << result.out;
  }
}

TEST(BenchCommand, RefusesAnUnknownCase) {
  const CommandResult result = runCommand(ORVAN_FFGL_HOST, {"bench", "--only", "no such case", ORVAN_MODULE_PATH});
  EXPECT_NE(result.exitCode, 0);
  EXPECT_NE(result.err.find("no case matches"), std::string::npos) << result.err;
}

}  // namespace
}  // namespace cli_testing
