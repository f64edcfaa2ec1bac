// ffgl-host check as a plugin author runs it in CI. Each test module gets its
// verdict in each tier: the default holds plugins to the FFGL 2.x contract and
// passes what plugins built on the public SDK do (instance ids taken on trust,
// the default state handed back, no code 41, sources and mixers); --strict adds
// this project's own bar and fails them. The report names what is at fault, keeps
// a plugin's own output indented under its call, and the JUnit and JSON files say
// the same.
#include <gtest/gtest.h>
#include <locale.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/cli/command_run.h"

namespace cli_testing {
namespace {

using Environment = std::vector<std::pair<std::string, std::string>>;

std::string modulePath(const std::string& name) {
  return name == "OrvanCloneweave" ? std::string(ORVAN_MODULE_PATH)
                                   : std::string(ORVAN_CHECK_MODULE_DIR) + "/" + name + MODULE_SUFFIX;
}

CommandResult check(const std::string& module, const std::vector<std::string>& options = {},
                    const Environment& environment = {}) {
  std::vector<std::string> arguments = {"check", modulePath(module)};
  arguments.insert(arguments.end(), options.begin(), options.end());
  return runCommand(ORVAN_FFGL_HOST, arguments, environment);
}

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

struct Verdicts {
  const char* module;
  int contract;  // exit code of the default check
  int strict;    // exit code with --strict
  const char* said;  // a line the default report must hold
};

// The effect steps its own clock, so without a fixed step two runs agree only
// while its frames come quickly enough: the default run passes either way, with a
// warning when they differ. Under --strict its twins are compared frame for frame,
// which needs the fixed step.
const Verdicts kVerdicts[] = {
    {"OrvanCloneweave", 0, 0, "failed: 0 -> PASS"},
    {"minimal_effect", 0, 0, "WARN  parameter 0 \"Amount Of Copying\" is 17 characters long: hosts that copy 16 show "
                             "\"Amount Of Copyin\""},
    {"minimal_effect_leaky", 1, 1, "FAIL  from the default GL state: frame 0 did not hand back the default GL state: "
                                   "read framebuffer"},
    {"minimal_effect_leaky_scissor", 0, 1, "failed: 0 -> PASS"},
    {"minimal_effect_leaky_clear_colour", 1, 1, "FAIL  from the default GL state: frame 0 did not hand back the "
                                                "default GL state: clear colour: (0, 0, 0, 0) -> (0.5, 0.25, 0, 1)"},
    {"minimal_effect_leaky_upload_state", 1, 1, "FAIL  instantiation (code 18) did not hand back the default GL state: "
                                                "cube map texture on unit 3: 0 -> 3; unpack alignment: 4 -> 1"},
    // Names are bytes: Latin-1 converted to UTF-8, garbage shown escaped.
    {"minimal_effect_latin1_names", 0, 0, "PASS  \"Caf\xc3\xa9 Cr\xc3\xa8me\", FFGL 2.1, effect, 2 parameters"},
    {"minimal_effect_garbage_record", 1, 1, "FAIL  the plugin type is 2594600161"},
    {"minimal_effect_releases_context", 1, 1, "FAIL  from the default GL state: frame 0 released the host's GL context "
                                              "(none is current after the call)"},
    {"minimal_effect_own_context", 1, 1, "FAIL  instantiation (code 18) made a GL context of its own current (the "
                                         "host's is no longer current after the call)"},
    {"minimal_effect_bad_pointer", 1, 1, "FAIL  code 33 FF_GET_PLUGIN_SHORT_NAME with no instance: answers 0xffffffff "
                                         "(FF_FAIL)"},
    // Answers a host must not trust: a count, a text, a pointer.
    {"minimal_effect_huge_parameter_count", 1, 1, "FAIL  code 4 answers 2147483647 parameters, more than a host lists"},
    {"minimal_effect_short_name_to_page_end", 1, 1, "FAIL  code 33 FF_GET_PLUGIN_SHORT_NAME with no instance: answers "
                                                    "a text with no NUL in its first 4096 bytes"},
    {"minimal_effect_range_on_stack", 1, 1, "FAIL  parameter 0 \"Amount Of Copying\": code 41 answers 0x"},
    {"minimal_effect_many_parameters", 0, 0, "INFO  160 parameters have no range from code 41, each taken as 0 to 1: "
                                             "parameter 2 \"Slider 1\", parameter 3 \"Slider 2\", parameter 4 "
                                             "\"Slider 3\" and 157 more"},
    // State of the host's own objects is outside the contract: a warning there, a failure under --strict.
    {"minimal_effect_sets_input_filter", 0, 1, "WARN  the plugin changed objects its host owns and did not put them "
                                               "back (input texture min filter: GL_LINEAR -> GL_NEAREST)"},
    {"minimal_effect_crashing", 1, 1, "FAIL  code 42 FF_GET_THUMBNAIL with no instance: crashes the host (SIGSEGV)"},
    // A thumbnail a host copies as told: as many bytes as the size query said, no more.
    {"minimal_effect_thumbnail_overruns", 1, 1, "FAIL  code 42 FF_GET_THUMBNAIL with no instance: its thumbnail: "
                                                "wrote 8 bytes past the 16 of its buffer (2x2 x 4)"},
    {"minimal_effect_thumbnail_sizes_disagree", 1, 1, "FAIL  code 42 FF_GET_THUMBNAIL with no instance: its "
                                                      "thumbnail: the size query answered 4x4, the call for the "
                                                      "picture 8x8"},
    {"sdk_style_effect", 0, 1, "INFO  parameter 0 \"Brightness Level\": no range from code 41, taken as 0 to 1"},
    {"sdk_style_source", 0, 1, "PASS  6 frames at 64x36 with 0 inputs from the default GL state"},
    {"sdk_style_mixer", 0, 1, "PASS  6 frames at 64x36 with 2 inputs of two instances interleaved"},
    // A clock read by name answers the host's time in the checker: its frames repeat,
    // and reading it although the plugin takes the host's time is named.
    {"sdk_style_wall_clock", 0, 1, "WARN  the plugin draws by a clock of its own "
                                   "(std::chrono::steady_clock::now "},
    // The processor's counter is read by no function: the frames differ, and say why.
    {"sdk_style_cycle_counter", 0, 1, "WARN  two runs with the same pictures, parameters and host times differ"},
    {"sdk_style_bad_shader", 1, 1, "FAIL  the plugin refused to instantiate (code 18) at 64x36"},
};

class CheckVerdicts : public ::testing::TestWithParam<Verdicts> {};

TEST_P(CheckVerdicts, InEachTier) {
  const Verdicts& expected = GetParam();
  const CommandResult contract = check(expected.module);
  EXPECT_EQ(contract.exitCode, expected.contract) << contract.out << contract.err;
  EXPECT_TRUE(has(contract.out, expected.said)) << contract.out;
  EXPECT_FALSE(has(contract.out, "Strict:")) << "the default run draws nothing of the strict tier\n" << contract.out;
  const CommandResult strict = check(expected.module, {"--strict"}, {{"ORVAN_FIXED_DT", "0.0333333"}});
  EXPECT_EQ(strict.exitCode, expected.strict) << strict.out << strict.err;
  EXPECT_TRUE(has(strict.out, expected.contract ? "contract: failed: " : "contract: failed: 0 -> PASS")) << strict.out;
  // Where the contract holds, the strict tier alone decides.
  if (!expected.contract) {
    EXPECT_EQ(has(strict.out, "strict:   failed: 0 -> PASS"), expected.strict == 0) << strict.out;
  }
}

INSTANTIATE_TEST_SUITE_P(Modules, CheckVerdicts, ::testing::ValuesIn(kVerdicts),
                         [](const auto& info) { return std::string(info.param.module); });

TEST(CheckCommand, NamesWhatTheStrictBarFindsInAnSdkStylePlugin) {
  const CommandResult result = check("sdk_style_effect", {"--strict"});
  EXPECT_EQ(result.exitCode, 1) << result.out << result.err;
  EXPECT_TRUE(has(result.out, "WARN  parameter 0 \"Brightness Level\": code 5 answers 16 characters with no "
                              "terminating NUL"))
      << result.out;
  // Each call gets an instance deleted just before it, so the C library meets the
  // second delete of the same object every time.
  EXPECT_TRUE(has(result.out, "FAIL  code 19 FF_DEINSTANTIATE_GL with a deleted instance: crashes the host (SIGABRT)"))
      << result.out;
  // Its blending is the host's, so its pixels differ under a host's blend state;
  // the smallest failing set explains that, not the binding it also fails to keep.
  EXPECT_TRUE(has(result.out, "smallest failing set of host state items (from fresh instances):\n"
                              "          blend = true\n"))
      << result.out;
  EXPECT_TRUE(has(result.out, "each still fails with pixels that differ from the clean twin's")) << result.out;
}

// With its clock driven by the host's time, a plugin with a clock of its own gets
// every comparison: two instances interleaved, and under --strict the host states,
// where this one draws with the host's blending on.
TEST(CheckCommand, DrivesAPluginsOwnClockSoThatEveryComparisonRuns) {
  const CommandResult result = check("sdk_style_wall_clock", {"--strict"});
  EXPECT_EQ(result.exitCode, 1) << result.out << result.err;
  EXPECT_TRUE(has(result.out, "PASS  6 frames at 64x36 with 1 input of two instances interleaved")) << result.out;
  EXPECT_FALSE(has(result.out, "not drawn: the frames from the default state must succeed and repeat first"))
      << result.out;
  EXPECT_TRUE(has(result.out, "FAIL  under the host state of seed ")) << result.out;
}

// An event is a button, such as "About" that opens a web page: the strict tier's
// random parameter writes leave it alone (the module notes each press in a file).
TEST(CheckCommand, NeverPressesAnEventAtRandom) {
  const TemporaryFolder directory;
  const std::string presses = directory.file("presses.txt");
  const CommandResult result = check("minimal_effect_about_event", {"--strict", "--states", "20"},
                                     {{"CHECK_TEST_PRESS_LOG", presses}, {"ORVAN_FIXED_DT", "0.0333333"}});
  EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
  EXPECT_TRUE(has(result.out, "PASS  20 host states")) << result.out;
  EXPECT_EQ(readFile(presses), "");
}

TEST(CheckCommand, GroupsANoteOnManyParametersIntoOneLine) {
  const CommandResult result = check("minimal_effect_many_parameters");
  std::size_t lines = 0;
  for (std::size_t at = result.out.find("no range from code 41"); at != std::string::npos;
       at = result.out.find("no range from code 41", at + 1)) {
    ++lines;
  }
  EXPECT_EQ(lines, 1u) << result.out;
}

// A run keeps a hash per frame and only the first frames' pictures: 100 frames
// at 640x360 kept whole for each of three runs would be some 350 MB.
TEST(CheckCommand, KeepsBoundedMemoryHoweverManyFrames) {
  // A budget no machine spends, so that all 100 frames are drawn.
  const CommandResult result = check("minimal_effect", {"--size", "640x360", "--frames", "100", "--seconds", "120"});
  EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
  EXPECT_TRUE(has(result.out, "PASS  100 frames at 640x360 with 1 input of two instances interleaved")) << result.out;
  EXPECT_LT(result.peakKilobytes, 250 * 1024);
}

TEST(CheckCommand, KeepsWhatACrashingCallPrintsUnderItsLine) {
  const CommandResult result = check("sdk_style_throws");
  EXPECT_EQ(result.exitCode, 1) << result.out << result.err;
  EXPECT_TRUE(has(result.out, "  FAIL  code 42 FF_GET_THUMBNAIL with no instance: crashes the host (SIGABRT)\n"
                              "          terminate called after throwing an instance of 'std::runtime_error'\n"
                              "          "))
      << result.out;
  EXPECT_TRUE(has(result.out, "no thumbnail in this build")) << result.out;
  EXPECT_FALSE(has(result.out, "\nterminate called")) << result.out;
  EXPECT_FALSE(has(result.err, "terminate called")) << result.err;
}

TEST(CheckCommand, NamesTheStateItemAnEffectLeaksOnlyUnderSomeHostStates) {
  const CommandResult result = check("minimal_effect_leaky_scissor", {"--strict"});
  EXPECT_EQ(result.exitCode, 1) << result.out << result.err;
  EXPECT_TRUE(has(result.out, "smallest failing set of host state items (from fresh instances):\n"
                              "          scissor test = true\n"
                              "          each still fails with host state not handed back\n"))
      << result.out;
}

TEST(CheckCommand, EndsWithinTheTimeBudgetAndSaysWhatWasCutShort) {
  const CommandResult result =
      check("OrvanCloneweave", {"--strict", "--seconds", "0.3", "--frames", "500", "--states", "100000"},
            {{"ORVAN_FIXED_DT", "0.0333333"}});
  EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
  EXPECT_TRUE(has(result.out, "INFO  cut short: 1 of 500 frames per run")) << result.out;
  // Whether one host state still fits depends on the machine; 100,000 never do.
  EXPECT_TRUE(has(result.out, " of 100000 host states in the ") ||
              has(result.out, "INFO  not drawn: the time budget (--seconds) was spent"))
      << result.out;
}

TEST(CheckCommand, EndsARunThatAPluginHangsAndLeavesItsFiles) {
  const TemporaryFolder directory;
  const auto started = std::chrono::steady_clock::now();
  const CommandResult result = check("sdk_style_hangs", {"--seconds", "1", "--junit", directory.file("check.xml")});
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  EXPECT_EQ(result.exitCode, 1) << result.out << result.err;
  EXPECT_TRUE(has(result.out, "FAIL  the module hung in code 17 while drawing frame 0: no answer for 15")) << result.out;
  EXPECT_LT(seconds, 30.0);
  EXPECT_TRUE(has(readFile(directory.file("check.xml")), "the module hung in code 17 while drawing frame 0"));
}

TEST(CheckCommand, WritesJUnitAndJsonThatMatchTheReportEvenWhenItFails) {
  const TemporaryFolder directory;
  const CommandResult result = check("minimal_effect_bad_pointer",
                                     {"--junit", directory.file("check.xml"), "--json", directory.file("check.json")});
  EXPECT_EQ(result.exitCode, 1) << result.out << result.err;
  const std::string junit = readFile(directory.file("check.xml"));
  EXPECT_TRUE(has(junit, "<testsuites name=\"ffgl-host check ")) << junit;
  EXPECT_TRUE(has(junit, "failures=\"1\"")) << junit;
  EXPECT_TRUE(has(junit, "<testsuite name=\"Every code with no instance\"")) << junit;
  EXPECT_TRUE(has(junit, "<failure message=\"code 33 FF_GET_PLUGIN_SHORT_NAME with no instance: answers 0xffffffff "))
      << junit;
  EXPECT_TRUE(has(junit, "<system-out>WARN  parameter 0 &quot;Amount Of Copying&quot; is 17 characters long"))
      << junit;

  const nlohmann::json json = nlohmann::json::parse(readFile(directory.file("check.json")));
  EXPECT_EQ(json["verdict"], "FAIL");
  EXPECT_EQ(json["counts"]["failed"], 1);
  std::size_t lines = 0;
  for (const auto& finding : json["findings"]) {
    ++lines;
    const std::string label = finding["outcome"] == "pass" ? "PASS" : finding["outcome"] == "failure" ? "FAIL"
                              : finding["outcome"] == "warning" ? "WARN" : "INFO";
    EXPECT_TRUE(has(result.out, "  " + label + "  " + finding["text"].get<std::string>())) << finding.dump();
  }
  EXPECT_EQ(lines, json["counts"]["passed"].get<std::size_t>() + json["counts"]["information"].get<std::size_t>() +
                       json["counts"]["warnings"].get<std::size_t>() + 1);
}

// What a module names itself is bytes: whatever they are, the files are ones a
// real parser reads (Python's, as a CI's report step would be), and the run ends
// with its verdict rather than an abort.
TEST(CheckCommand, WritesFilesAParserAcceptsWhateverBytesTheModuleAnswers) {
  for (const char* module : {"minimal_effect_latin1_names", "minimal_effect_garbage_record"}) {
    const TemporaryFolder directory;
    const std::string junit = directory.file("check.xml"), json = directory.file("check.json");
    const CommandResult result = check(module, {"--junit", junit, "--json", json});
    EXPECT_EQ(result.exitCode, std::string(module) == "minimal_effect_latin1_names" ? 0 : 1) << result.out << result.err;
    const CommandResult parsed = runCommand(
        "python3", {"-c",
                    "import json, sys, xml.etree.ElementTree as tree\n"
                    "report = json.load(open(sys.argv[1], encoding='utf-8'))\n"
                    "tree.parse(sys.argv[2])\n"
                    "print(report['findings'][0]['text'])\n",
                    json, junit});
    EXPECT_EQ(parsed.exitCode, 0) << module << "\n" << parsed.err;
    if (std::string(module) == "minimal_effect_latin1_names") {
      EXPECT_EQ(parsed.out, "\"Caf\xc3\xa9 Cr\xc3\xa8me\", FFGL 2.1, effect, 2 parameters\n");
    } else {
      EXPECT_TRUE(has(parsed.out, "\\x9A\\x7F\\x80")) << parsed.out;
    }
  }
}

// Objects a plugin leaves behind at every frame or every instance run a host out
// of GPU memory: named by kind with their count per frame, in the default tier.
TEST(CheckCommand, FailsAPluginThatLeavesGlObjectsBehind) {
  const struct {
    const char* module;
    const char* left;
  } cases[] = {
      {"minimal_effect_leaks_textures", "600 textures (100 a frame)"},
      {"minimal_effect_leaks_buffers", "600 buffers (100 a frame)"},
      {"minimal_effect_leaks_framebuffers", "600 framebuffers (100 a frame)"},
      {"minimal_effect_leaks_renderbuffers", "600 renderbuffers (100 a frame)"},
      {"minimal_effect_leaks_programs", "600 programs (100 a frame)"},
      {"minimal_effect_leaks_shaders", "600 shaders (100 a frame)"},
      {"minimal_effect_leaks_vertexarrays", "600 vertex arrays (100 a frame)"},
      {"minimal_effect_leaks_samplers", "600 samplers (100 a frame)"},
      {"minimal_effect_leaks_queries", "600 queries (100 a frame)"},
      {"minimal_effect_leaks_texture_per_instance", "its instance deleted: 1 texture: "},
  };
  for (const auto& c : cases) {
    const CommandResult result = check(c.module);
    EXPECT_EQ(result.exitCode, 1) << c.module << "\n" << result.out << result.err;
    EXPECT_TRUE(has(result.out, "FAIL  GL objects left behind by a second run of 6 frames from the default state, its "
                                "instance deleted: "))
        << result.out;
    EXPECT_TRUE(has(result.out, c.left)) << result.out;
  }
}

// The checker's own numbers are written alike whatever locale the module sets in
// the process it shares with the checker's code (a German one writes 0,5). The
// German locale is made for the run, as few systems have it.
TEST(CheckCommand, WritesItsNumbersAlikeWhateverLocaleThePluginSets) {
  const TemporaryFolder locales;
  const CommandResult made =
      runCommand("localedef", {"-i", "de_DE", "-f", "UTF-8", "-c", locales.file("de_DE.UTF-8")});
  ::setenv("LOCPATH", locales.path().c_str(), 1);
  locale_t german = newlocale(LC_ALL_MASK, "de_DE.UTF-8", nullptr);
  ::unsetenv("LOCPATH");
  if (!german) GTEST_SKIP() << "no German locale could be made: " << made.err;
  freelocale(german);

  const CommandResult result = check("minimal_effect_german_locale", {}, {{"LOCPATH", locales.path()}});
  EXPECT_EQ(result.exitCode, 1) << result.out << result.err;
  EXPECT_TRUE(has(result.out, "clear colour: (0, 0, 0, 0) -> (0.5, 0.25, 0, 1)")) << result.out;
  EXPECT_FALSE(has(result.out, "0,5")) << result.out;
}

// The report files are regular files or the run fails, at once, with a line that
// says why; a summary of PASS means every file asked for was written.
TEST(CheckCommand, FailsWhenAReportFileIsNotWritten) {
  const struct {
    const char* module;
    const char* junit;  // in the run's folder, or a path of its own
    const char* json;
    bool fifoBefore;    // the junit path is a FIFO before the run starts
    const char* said;   // after "FAIL  the ... file was not written: "
  } cases[] = {
      {"hostile_fifo_at_report_path", "check.xml", "check.json", false, "check.xml is a FIFO, not a regular file"},
      {"minimal_effect", "check.xml", "check.json", true, "check.xml is a FIFO, not a regular file"},
      {"minimal_effect", "check.xml", "/dev/full", false, "/dev/full is a device, not a regular file"},
      {"minimal_effect", "check.xml", "no-such-folder/check.json", false,
       "no-such-folder/check.json: No such file or directory"},
  };
  for (const auto& c : cases) {
    const TemporaryFolder directory;
    const auto inFolder = [&](const char* path) { return path[0] == '/' ? std::string(path) : directory.file(path); };
    const std::string junit = inFolder(c.junit), json = inFolder(c.json);
    if (c.fifoBefore) {
      ASSERT_EQ(mkfifo(junit.c_str(), 0600), 0);
    }
    const auto started = std::chrono::steady_clock::now();
    const CommandResult result = check(c.module, {"--junit", junit, "--json", json});
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    EXPECT_EQ(result.exitCode, 1) << c.said << "\n" << result.out << result.err;
    EXPECT_TRUE(has(result.out, "file was not written: ")) << result.out;
    EXPECT_TRUE(has(result.out, c.said)) << result.out;
    EXPECT_TRUE(has(result.out, "-> FAIL\n")) << result.out;
    EXPECT_FALSE(has(result.out, "-> PASS")) << result.out;
    EXPECT_LT(seconds, 20.0) << c.said;
    // The file that could be written says the same.
    const std::string written = readFile(c.json == std::string("check.json") ? json : junit);
    EXPECT_TRUE(has(written, "file was not written")) << written;
  }
}

TEST(CheckCommand, AnswersHelpBeforeLoadingAnything) {
  const CommandResult result = runCommand(ORVAN_FFGL_HOST, {"check", "no-such-module.so", "--help"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_TRUE(has(result.out, "usage: ffgl-host check")) << result.out;
  EXPECT_TRUE(has(result.out, "--strict")) << result.out;
}

TEST(CheckCommand, RefusesAnUnknownOptionOrABadValue) {
  const struct {
    std::vector<std::string> words;
    const char* said;
  } cases[] = {
      {{"--no-such-option"}, "unknown option --no-such-option"},
      {{"--states", "0"}, "--states 0: 1 to 100000000"},
      {{"--seconds", "-1"}, "--seconds -1: a number of seconds above 0"},
      {{"--memory", "1"}, "--memory 1: 64 to 1048576"},
      {{"--size", "64"}, "--size 64: WIDTHxHEIGHT"},
      {{"--frames"}, "--frames needs a value"},
      {{"--junit"}, "--junit needs a value"},
      {{"a.so", "b.so"}, "one module at most"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> arguments = {"check"};
    arguments.insert(arguments.end(), c.words.begin(), c.words.end());
    const CommandResult result = runCommand(ORVAN_FFGL_HOST, arguments);
    EXPECT_EQ(result.exitCode, 2) << c.said;
    EXPECT_TRUE(has(result.err, c.said)) << result.err;
    EXPECT_TRUE(has(result.err, "usage: ffgl-host check")) << result.err;
  }
}

}  // namespace
}  // namespace cli_testing
