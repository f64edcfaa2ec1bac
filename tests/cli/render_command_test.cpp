// ffgl-host render and sheet as a user meets them: what each mistake answers, on
// the error stream and in the exit code that --help documents.
#include <gtest/gtest.h>

#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "tests/cli/command_run.h"

namespace cli_testing {
namespace {

// One mistaken command line, the exit code it must end with, and the texts its error stream must
// contain.
struct CommandCase {
  const char* name;
  std::vector<std::string> arguments;  // "@" stands for the test's temporary folder
  int exitCode;
  std::vector<std::string> errorMentions;
};

// Only the first '@' in each argument is replaced. For example, "@/a.mp4" with folder "/tmp/x"
// becomes "/tmp/x/a.mp4". Each argument is taken by value, so the caller's vector is left
// unchanged.
std::vector<std::string> withFolder(const std::vector<std::string>& arguments, const std::string& folder) {
  std::vector<std::string> result;
  for (std::string argument : arguments) {
    const std::size_t at = argument.find('@');
    if (at != std::string::npos) argument.replace(at, 1, folder);
    result.push_back(argument);
  }
  return result;
}

// Names the case instead of dumping its bytes in test listings.
void PrintTo(const CommandCase& c, std::ostream* out) { *out << c.name; }

// An empty fixture; each case arrives through GetParam().
class RenderCommand : public ::testing::TestWithParam<CommandCase> {};

TEST_P(RenderCommand, AnswersWithItsExitCodeAndSaysWhy) {
  TemporaryFolder folder;
  // The unnamed ofstream is closed at the end of this statement, so notes.txt is complete before
  // any case names it as a module.
  std::ofstream(folder.file("notes.txt")) << "not a plugin\n";
  const CommandCase& c = GetParam();
  const CommandResult result = runCommand(ORVAN_FFGL_HOST, withFolder(c.arguments, folder.path()));
  EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
  // Each mention must appear somewhere in the error stream; their order is not checked.
  for (const std::string& mention : c.errorMentions)
    EXPECT_NE(result.err.find(mention), std::string::npos) << result.err;
}

// Argument mistakes expect exit code 2, a missing input file expects 3, and a file that is not a
// plugin expects 5. Cases that name no module still expect parameter names such as "Look",
// "Copies", "Subject Key" and "Mix" in the error messages.
const CommandCase kCommandCases[] = {
    {"NoOutput", {"render"}, 2, {"--out is missing"}},
    {"UnknownOption", {"render", "--out", "@/a.mp4", "--colour", "red"}, 2, {"unknown option --colour"}},
    {"OptionWithoutValue", {"render", "--out", "@/a.mp4", "--fps"}, 2, {"--fps needs a value"}},
    {"FrameRateBelowTen", {"render", "--out", "@/a.mp4", "--fps", "9"}, 2, {"--fps 9"}},
    {"BadSize", {"render", "--out", "@/a.mp4", "--size", "640by360"}, 2, {"--size 640by360"}},
    {"FramesAndSeconds", {"render", "--out", "@/a.mp4", "--frames", "3", "--seconds", "1"}, 2, {"not both"}},
    {"UnsupportedOutput", {"render", "--out", "@/a.avi"}, 2, {".mp4 or .gif"}},
    {"NotNameEqualsValue", {"render", "--out", "@/a.mp4", "--set", "Copies"}, 2, {"\"Copies\" is not NAME=VALUE"}},
    {"UnknownParameterListsTheNames",
     {"render", "--out", "@/a.mp4", "--set", "Colour=3"},
     2,
     {"no parameter \"Colour\"", "\"Look\"", "\"Copies\"", "\"Subject Key\"", "\"Mix\""}},
    {"UnknownOptionTextListsTheOptions",
     {"render", "--out", "@/a.mp4", "--set", "Look=Heatmap"},
     2,
     {"\"Heatmap\" is not an option of \"Look\"", "\"Original\"", "\"Heat Map\"", "\"Dream Smear\""}},
    {"NumberForASlider", {"render", "--out", "@/a.mp4", "--set", "Copies=lots"}, 2, {"\"lots\""}},
    {"MissingInputFile", {"render", "--input", "@/absent.mp4", "--out", "@/a.mp4"}, 3, {"input file not found"}},
    {"ExecutableAsModule", {"render", "/bin/ls", "--out", "@/a.mp4"}, 5, {"/bin/ls"}},
    {"TextFileAsModule", {"render", "@/notes.txt", "--out", "@/a.mp4"}, 5, {"notes.txt"}},
    {"SheetOfNoOptionParameter", {"sheet", "--out", "@/s.png", "--what", "Copies"}, 2, {"\"Look\"", "\"Direction\""}},
    {"SheetWithoutOutput", {"sheet"}, 2, {"--out is missing"}},
    {"SheetTextFileAsModule", {"sheet", "@/notes.txt", "--out", "@/s.png"}, 5, {"notes.txt"}},
};

// The generator names each instantiation after its case. GoogleTest requires these names to be
// unique and made of letters, digits and underscores, which every name here is.
INSTANTIATE_TEST_SUITE_P(Mistakes, RenderCommand, ::testing::ValuesIn(kCommandCases),
                         [](const ::testing::TestParamInfo<CommandCase>& info) {
                           return std::string(info.param.name);
                         });

// After a plugin releases the host's context or makes its own current, whatever
// the host reads back is black: render and snapshot say so and fail rather than
// write those frames as the plugin's.
TEST(RenderCommandContext, RefusesFramesOfAPluginThatTookTheContextAway) {
  const struct {
    const char* module;
    const char* said;
  } modules[] = {
      {"minimal_effect_releases_context", "the plugin released the host's GL context"},
      {"minimal_effect_own_context", "instantiating (code 18), the plugin made a GL context of its own current"},
  };
  // A fresh folder for each module keeps one module's outputs from being seen by the next.
  for (const auto& m : modules) {
    TemporaryFolder folder;
    // The module directory and the file suffix come from compile definitions.
    const std::string module = std::string(ORVAN_CHECK_MODULE_DIR) + "/" + m.module + MODULE_SUFFIX;
    const CommandResult render = runCommand(
        ORVAN_FFGL_HOST, {"render", module, "--size", "64x36", "--frames", "3", "--out", folder.file("a.mp4")});
    // Both render and snapshot must fail with exit code 1 and name what the plugin did to the
    // context.
    EXPECT_EQ(render.exitCode, 1) << m.module << render.err;
    EXPECT_NE(render.err.find(m.said), std::string::npos) << render.err;
    const CommandResult snapshot =
        runCommand(ORVAN_FFGL_HOST, {"snapshot", module, "--size", "64x36", "--out", folder.file("a.pam")});
    EXPECT_EQ(snapshot.exitCode, 1) << m.module << snapshot.out;
    EXPECT_NE(snapshot.err.find(m.said), std::string::npos) << snapshot.err;
  }
}

TEST(RenderCommandHelp, DocumentsEveryExitCode) {
  const CommandResult result = runCommand(ORVAN_FFGL_HOST, {"render", "--help"});
  EXPECT_EQ(result.exitCode, 0);
  // Each code is padded with two spaces on each side, so "  1  " is not matched inside numbers
  // such as 10 or 160 elsewhere in the help text.
  for (const char* code : {"  0  ", "  1  ", "  2  ", "  3  ", "  4  ", "  5  ", "  6  "}) {
    EXPECT_NE(result.out.find(code), std::string::npos) << code;
  }
  EXPECT_NE(result.out.find("ffmpeg not found"), std::string::npos);
}

TEST(RenderCommandFfmpeg, MissingFfmpegIsNamedWithItsPackage) {
  TemporaryFolder folder;
  // PATH points at the empty temporary folder, so the host finds no ffmpeg. The host itself is
  // still found, because posix_spawnp searches the test's own PATH.
  const CommandResult result =
      runCommand(ORVAN_FFGL_HOST, {"render", "--out", folder.file("a.mp4")}, {{"PATH", folder.path()}});
  // Exit code 4 is the one the help text pairs with "ffmpeg not found".
  EXPECT_EQ(result.exitCode, 4);
  EXPECT_NE(result.err.find("ffmpeg not found: install the Debian package ffmpeg"), std::string::npos) << result.err;
}

// Copies 40 is above its range of 2 to 32 and becomes 32, and Look 9.6 becomes 9. Spacing 0.2 lies
// within its range, so the word "Spacing" must not appear on the error stream at all.
TEST(RenderCommandParameters, ReportsAValueTheEffectClamped) {
  TemporaryFolder folder;
  const CommandResult result =
      runCommand(ORVAN_FFGL_HOST, {"render", "--out", folder.path() + "/frames", "--size", "32x18", "--frames", "1",
                                   "--set", "Copies=40", "--set", "Spacing=0.2", "--set", "Look=9.6"});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_NE(result.err.find("Copies=40 is outside 2 .. 32; clamped to 32"), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("Look=9.6 is outside 0 .. 9; clamped to 9"), std::string::npos) << result.err;
  EXPECT_EQ(result.err.find("Spacing"), std::string::npos) << result.err;
}

// Standard error is a file here, never a terminal, so the host must not redraw a progress line.
TEST(RenderCommandProgress, PrintsOneSummaryLineWhenNotOnATerminal) {
  TemporaryFolder folder;
  const std::string out = folder.path() + "/frames";
  const CommandResult result =
      runCommand(ORVAN_FFGL_HOST, {"render", "--out", out, "--size", "32x18", "--frames", "3"});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  // rfind(..., 0) == 0 requires the error stream to begin with the summary.
  EXPECT_EQ(result.err.rfind("rendered 3 frames (32x18) to " + out + " in ", 0), 0u) << result.err;
  EXPECT_EQ(result.err.find('\r'), std::string::npos);
  // The only newline is the last character, so the error stream holds exactly one line.
  EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << result.err;
}

}  // namespace
}  // namespace cli_testing
