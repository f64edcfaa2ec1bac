/*
 * Tests fx::ShaderProgram, whose build compiles a fragment source with an optional vertex source
 * and links them. A nullptr vertex selects a default stage that covers the viewport, and
 * "//#include common" markers are expanded. Failures are printed to stderr with a label, and no
 * shader objects are kept. Spy functions swapped into loader entries with ScopedProcSwap record
 * created shader and program names or count uniform lookups. They forward to real entry points
 * held in file-level variables, which each test sets before the swap. The fixture draws three
 * vertices into an RGBA32F target so shader results come back unrounded.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "fx/gl/render_target.h"
#include "fx/gl/shader_program.h"
#include "tests/gl/gl_test_helpers.h"

namespace {

using gl_test::GlTest;
using gl_test::integerState;
using gl_test::isLiveName;
using gl_test::readTexels;
using gl_test::ScopedProcSwap;

// Writes the interpolated vUV, so any vertex stage paired with it must supply vUV.
constexpr const char* kUvFragment = R"(#version 410 core
in vec2 vUV;
out vec4 fragColor;
void main() { fragColor = vec4(vUV, 0.0, 1.0); }
)";

// Spies on the loader entries. Plain functions cannot capture, so they reach the
// real entry point and their record through file-level variables.
PFNGLCREATESHADERPROC realCreateShader = nullptr;
PFNGLCREATEPROGRAMPROC realCreateProgram = nullptr;
PFNGLGETUNIFORMLOCATIONPROC realGetUniformLocation = nullptr;
// Cleared by each test before its swap, and read once the swap has ended.
std::vector<GLuint> createdShaders;
std::vector<GLuint> createdPrograms;
int uniformLocationQueries = 0;

// Records whatever name GL returns, including 0 if creation fails.
GLuint APIENTRY recordingCreateShader(GLenum type) {
  const GLuint shader = realCreateShader(type);
  createdShaders.push_back(shader);
  return shader;
}

GLuint APIENTRY recordingCreateProgram() {
  const GLuint program = realCreateProgram();
  createdPrograms.push_back(program);
  return program;
}

GLint APIENTRY countingGetUniformLocation(GLuint program, const GLchar* name) {
  ++uniformLocationQueries;
  return realGetUniformLocation(program, name);
}

// Draws the full-viewport triangle into a float target, so shader results arrive unrounded.
class ShaderProgramTest : public GlTest {
 protected:
  void SetUp() override {
    GlTest::SetUp();
    // A core profile draws only with a vertex array bound, even though the vertices come from
    // gl_VertexID and no attributes exist.
    fx::glProcs.glGenVertexArrays(1, &vertexArray_);
    ASSERT_TRUE(target_.create(kWidth, kHeight, GL_RGBA32F, GL_NEAREST, GL_CLAMP_TO_EDGE));
  }

  void TearDown() override {
    target_.release();
    fx::glProcs.glDeleteVertexArrays(1, &vertexArray_);
    GlTest::TearDown();
  }

  // Binds the target and a matching viewport, draws one triangle, then unbinds the vertex array
  // and the framebuffer and reads back all 16 by 8 texels.
  std::vector<float> draw(const fx::ShaderProgram& program) {
    fx::glProcs.glBindFramebuffer(GL_FRAMEBUFFER, target_.framebuffer());
    glViewport(0, 0, kWidth, kHeight);
    fx::glProcs.glBindVertexArray(vertexArray_);
    program.use();
    glDrawArrays(GL_TRIANGLES, 0, 3);
    fx::glProcs.glBindVertexArray(0);
    fx::glProcs.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return readTexels<float>(GL_TEXTURE_2D, target_.texture().id());
  }

  static constexpr int kWidth = 16;
  static constexpr int kHeight = 8;

 private:
  GLuint vertexArray_ = 0;
  fx::RenderTarget target_;
};

// The info log GL gives for compiling `source` on its own.
std::string compileLog(GLenum type, const char* source) {
  // Compiles `source` unchanged in a fresh shader, so comparing it with program.log() requires
  // build to report GL's own info log for that stage.
  const GLuint shader = fx::glProcs.glCreateShader(type);
  fx::glProcs.glShaderSource(shader, 1, &source, nullptr);
  fx::glProcs.glCompileShader(shader);
  char log[4096] = {};
  // The buffer is zeroed and one byte is held back, so the log always ends in a terminator.
  fx::glProcs.glGetShaderInfoLog(shader, sizeof log - 1, nullptr, log);
  fx::glProcs.glDeleteShader(shader);
  return log;
}

TEST_F(ShaderProgramTest, DefaultVertexStageCoversViewportWithUvFromZeroToOne) {
  fx::ShaderProgram program;
  ASSERT_TRUE(program.build(kUvFragment, "test_uv", nullptr)) << program.log();
  EXPECT_TRUE(program.log().empty());
  const std::vector<float> texels = draw(program);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const float* texel = &texels[(static_cast<std::size_t>(y) * kWidth + x) * 4];
      // Texel centres give UV (x + 0.5) / 16: x = 0 expects 0.03125 and x = 15 expects 0.96875.
      ASSERT_NEAR(texel[0], (x + 0.5f) / kWidth, 1e-5f) << x << "," << y;
      ASSERT_NEAR(texel[1], (y + 0.5f) / kHeight, 1e-5f) << x << "," << y;
      ASSERT_EQ(texel[3], 1.0f);
    }
  }
  program.release();
}

TEST_F(ShaderProgramTest, CommonLibraryIsIncludedOnceInBothStagesAndFragColorIsOutputZero) {
  // gl_VertexID 0, 1 and 2 give p = (0,0), (2,0) and (0,2), which map to (-1,-1), (3,-1) and
  // (-1,3), a triangle covering the whole viewport.
  const char* vertex = R"(#version 410 core
//#include common
flat out float vPi;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    vPi = PI;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";
  // The second marker would redefine every library function if it were expanded too.
  const char* fragment = R"(#version 410 core
//#include common
//#include common
flat in float vPi;
out vec4 spare;
out vec4 fragColor;
void main() {
    spare = vec4(9.0);
    fragColor = vec4(vPi / 4.0, PI / 8.0, luma(vec3(1.0)), 1.0);
}
)";
  fx::ShaderProgram program;
  ASSERT_TRUE(program.build(fragment, "test_common", vertex)) << program.log();
  // The target has one colour attachment, so 9.0 in the readback would mean `spare` had taken
  // output 0.
  const std::vector<float> texels = draw(program);
  for (std::size_t i = 0; i < texels.size(); i += 4) {
    // PI / 4 is about 0.785398. The third channel expects luma of white to be 1.
    ASSERT_NEAR(texels[i], 3.14159265f / 4.0f, 1e-6f);
    ASSERT_NEAR(texels[i + 1], 3.14159265f / 8.0f, 1e-6f);
    ASSERT_NEAR(texels[i + 2], 1.0f, 1e-5f);
  }
  program.release();
}

TEST_F(ShaderProgramTest, FailureReportsLabelAndLogAndLeavesNoGlObject) {
  const char* goodVertex = R"(#version 410 core
void main() { gl_Position = vec4(0.0); }
)";
  const char* badVertex = R"(#version 410 core
void main() { gl_Position = undeclaredVertexThing; }
)";
  const char* badFragment = R"(#version 410 core
out vec4 fragColor;
void main() { fragColor = undeclaredFragmentThing; }
)";
  // Compiles, but the declared function has no body anywhere in the program.
  const char* unlinkableFragment = R"(#version 410 core
out vec4 fragColor;
vec4 missingBody();
void main() { fragColor = missingBody(); }
)";
  const struct {
    const char* name;
    const char* fragment;
    const char* vertex;
    const char* label;
    const char* expectedPrefix;
    GLenum failingStage;  // 0: the link fails
    // A vertex failure creates one shader, so the vertex stage is compiled first and build stops
    // before creating the fragment shader. The unlabelled cases still create two because the
    // default vertex stage is compiled.
    std::size_t shadersCreated;
  } cases[] = {
      {"vertex", kUvFragment, badVertex, "test_vertex", "[ORVAN] shader test_vertex failed:\n", GL_VERTEX_SHADER, 1},
      {"fragment", badFragment, goodVertex, "test_fragment", "[ORVAN] shader test_fragment failed:\n",
       GL_FRAGMENT_SHADER, 2},
      {"fragment unlabelled", badFragment, nullptr, nullptr, "[ORVAN] shader ? failed:\n", GL_FRAGMENT_SHADER, 2},
      {"link", unlinkableFragment, goodVertex, "test_link", "[ORVAN] link test_link failed:\n", 0, 2},
      {"link unlabelled", unlinkableFragment, nullptr, nullptr, "[ORVAN] link ? failed:\n", 0, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fx::ShaderProgram program;
    // A program built before is lost too: build starts from empty.
    ASSERT_TRUE(program.build(kUvFragment, "test_previous", nullptr));
    const GLuint previous = program.id();

    // The spies call these pointers, so they must hold the real entries before the swap replaces
    // fx::glProcs.
    realCreateShader = fx::glProcs.glCreateShader;
    realCreateProgram = fx::glProcs.glCreateProgram;
    createdShaders.clear();
    createdPrograms.clear();
    testing::internal::CaptureStderr();
    bool built = true;
    {
      // Both entries are restored when this block ends, before stderr is read.
      ScopedProcSwap<PFNGLCREATESHADERPROC> shaderSpy(fx::glProcs.glCreateShader, recordingCreateShader);
      ScopedProcSwap<PFNGLCREATEPROGRAMPROC> programSpy(fx::glProcs.glCreateProgram, recordingCreateProgram);
      built = program.build(c.fragment, c.label, c.vertex);
    }
    const std::string printed = testing::internal::GetCapturedStderr();

    EXPECT_FALSE(built);
    EXPECT_EQ(program.id(), 0u);
    EXPECT_FALSE(program.log().empty());
    // stderr holds exactly the prefix, the log and a newline. A null label prints as "?".
    EXPECT_EQ(printed, c.expectedPrefix + program.log() + "\n");
    if (c.failingStage == GL_VERTEX_SHADER) {
      EXPECT_EQ(program.log(), compileLog(GL_VERTEX_SHADER, c.vertex));
    } else if (c.failingStage == GL_FRAGMENT_SHADER) {
      EXPECT_EQ(program.log(), compileLog(GL_FRAGMENT_SHADER, c.fragment));
    }
    EXPECT_EQ(createdShaders.size(), c.shadersCreated);
    for (GLuint shader : createdShaders) {
      EXPECT_FALSE(isLiveName("glIsShader", shader)) << shader;
    }
    // A program object is made only once both stages compile: none for compile failures, one for a
    // link failure.
    EXPECT_EQ(createdPrograms.size(), c.failingStage ? 0u : 1u);
    for (GLuint name : createdPrograms) {
      EXPECT_FALSE(isLiveName("glIsProgram", name)) << name;
    }
    // The earlier program is deleted even though the new build fails.
    EXPECT_FALSE(isLiveName("glIsProgram", previous));
    program.use();
    // use on an empty program makes no program current.
    EXPECT_EQ(integerState(GL_CURRENT_PROGRAM), 0);
  }
}

TEST_F(ShaderProgramTest, SuccessfulBuildKeepsNoShaderObjects) {
  realCreateShader = fx::glProcs.glCreateShader;
  createdShaders.clear();
  fx::ShaderProgram program;
  {
    ScopedProcSwap<PFNGLCREATESHADERPROC> shaderSpy(fx::glProcs.glCreateShader, recordingCreateShader);
    ASSERT_TRUE(program.build(kUvFragment, "test_uv", nullptr));
  }
  // The fragment source and the default vertex stage make two shaders, and both are deleted once
  // the program is linked.
  ASSERT_EQ(createdShaders.size(), 2u);
  for (GLuint shader : createdShaders) {
    EXPECT_FALSE(isLiveName("glIsShader", shader)) << shader;
  }
  EXPECT_TRUE(isLiveName("glIsProgram", program.id()));
  program.release();
  EXPECT_EQ(program.id(), 0u);
}

TEST_F(ShaderProgramTest, UniformLocationsAreCachedIncludingAbsentOnesUntilBuildOrRelease) {
  const char* fragment = R"(#version 410 core
uniform vec4 uColor;
out vec4 fragColor;
void main() { fragColor = uColor; }
)";
  realGetUniformLocation = fx::glProcs.glGetUniformLocation;
  uniformLocationQueries = 0;
  ScopedProcSwap<PFNGLGETUNIFORMLOCATIONPROC> spy(fx::glProcs.glGetUniformLocation, countingGetUniformLocation);

  fx::ShaderProgram program;
  // Unbuilt: -1 without asking GL, and the answer is cached until the next build.
  EXPECT_EQ(program.uniformLocation("uColor"), -1);
  EXPECT_EQ(uniformLocationQueries, 0);
  ASSERT_TRUE(program.build(fragment, "test_uniform", nullptr));

  const GLint location = program.uniformLocation("uColor");
  ASSERT_GE(location, 0);
  EXPECT_EQ(program.uniformLocation("uColor"), location);
  EXPECT_EQ(program.uniformLocation("uMissing"), -1);
  EXPECT_EQ(program.uniformLocation("uMissing"), -1);
  // One query per distinct name: the second lookup of each, the absent one included, comes from
  // the cache.
  EXPECT_EQ(uniformLocationQueries, 2);

  // The cached location is the one GL draws with.
  program.use();
  // This sets the uniform in the program made current just above, and draw makes the same program
  // current again.
  fx::glProcs.glUniform4f(location, 0.125f, 0.5f, -1.5f, 2.0f);
  const std::vector<float> texels = draw(program);
  // The first texel's four components. The float target keeps -1.5 and 2.0 unclamped.
  EXPECT_EQ(texels[0], 0.125f);
  EXPECT_EQ(texels[1], 0.5f);
  EXPECT_EQ(texels[2], -1.5f);
  EXPECT_EQ(texels[3], 2.0f);

  program.release();
  // Release empties the cache, and the unbuilt program answers -1 with no query.
  EXPECT_EQ(program.uniformLocation("uColor"), -1);
  EXPECT_EQ(uniformLocationQueries, 2);
  ASSERT_TRUE(program.build(fragment, "test_uniform", nullptr));
  EXPECT_GE(program.uniformLocation("uColor"), 0);
  EXPECT_EQ(program.uniformLocation("uMissing"), -1);
  // The rebuild forgets every cached location, so both names are queried again: 2 + 2 = 4.
  EXPECT_EQ(uniformLocationQueries, 4);
  program.release();
}

TEST_F(ShaderProgramTest, UseMakesProgramCurrentAndEmptyProgramNone) {
  fx::ShaderProgram program;
  ASSERT_TRUE(program.build(kUvFragment, "test_uv", nullptr));
  program.use();
  EXPECT_EQ(integerState(GL_CURRENT_PROGRAM), static_cast<GLint>(program.id()));
  fx::ShaderProgram empty;
  // An unbuilt program's use makes program 0 current, replacing the one made current above.
  empty.use();
  EXPECT_EQ(integerState(GL_CURRENT_PROGRAM), 0);
  program.release();
}

}  // namespace
