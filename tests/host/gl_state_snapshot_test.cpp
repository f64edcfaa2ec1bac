// The host's GL state snapshot itself: each piece of state it watches shows up
// under its own name when changed, and reading it changes nothing. The frame
// tests rely on it to see what a plugin left behind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fx/gl/gl_procs.h"
#include "tests/support/gl_test_context.h"
#include "tests/support/host_gl_state.h"
#include "tools/hosting/gl_state.h"
#include "tools/hosting/host_gl_procs.h"

namespace {

// One object of each kind the changes bind. The names stay zero until SetUp generates them, and
// binding name zero would leave most bindings at their default, so the change would not show in
// the snapshot.
struct GlObjects {
  GLuint buffer = 0, texture2D = 0, textureArray = 0, textureCube = 0, vertexArray = 0, framebuffer = 0, sampler = 0;
};

// Highest valid unit index: the unit count minus one, so a context with 80 combined units gives
// 79. Both the sampler case and the "{last}" placeholder in its expected name call this, so the
// two agree on any driver.
GLint lastUnit() {
  GLint units = 0;
  glGetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &units);
  return units - 1;
}

// A label for the test name, a function that makes one change using the generated objects, and the
// snapshot entry names expected to differ. Names are listed in the order the snapshot holds its
// entries, since the test compares the two lists as vectors.
struct StateChange {
  const char* label;
  void (*apply)(const GlObjects& objects);
  std::vector<std::string> changed;
};

void PrintTo(const StateChange& change, std::ostream* out) { *out << change.label; }

// Calls made through this table go to entry points loaded at run time; the others in this file are
// called directly.
const auto& gl = fx::glProcs;

const StateChange kChanges[] = {
    {"ActiveUnit", [](const GlObjects&) { gl.glActiveTexture(GL_TEXTURE3); }, {"active texture unit"}},
    {"Texture2DOnUnit5",
     [](const GlObjects& o) {
       // Switching to another unit and back to unit 0 leaves the active unit as it was, so only
       // the binding on that unit differs.
       gl.glActiveTexture(GL_TEXTURE5);
       glBindTexture(GL_TEXTURE_2D, o.texture2D);
       gl.glActiveTexture(GL_TEXTURE0);
     },
     {"2D texture on unit 5"}},
    {"ArrayTextureOnUnit7",
     [](const GlObjects& o) {
       gl.glActiveTexture(GL_TEXTURE7);
       glBindTexture(GL_TEXTURE_2D_ARRAY, o.textureArray);
       gl.glActiveTexture(GL_TEXTURE0);
     },
     {"2D-array texture on unit 7"}},
    {"CubeMapOnUnit3",
     [](const GlObjects& o) {
       gl.glActiveTexture(GL_TEXTURE3);
       glBindTexture(GL_TEXTURE_CUBE_MAP, o.textureCube);
       gl.glActiveTexture(GL_TEXTURE0);
     },
     {"cube map texture on unit 3"}},
    // Past the units a host state sets, up to the last one the context has.
    {"Texture2DOnUnit40",
     [](const GlObjects& o) {
       // Unit 40 lies past the units the host states set, so the snapshot must watch the bindings
       // of every unit the context has.
       gl.glActiveTexture(GL_TEXTURE0 + 40);
       glBindTexture(GL_TEXTURE_2D, o.texture2D);
       gl.glActiveTexture(GL_TEXTURE0);
     },
     {"2D texture on unit 40"}},
    {"SamplerOnTheLastUnit",
     [](const GlObjects& o) { gl.glBindSampler(static_cast<GLuint>(lastUnit()), o.sampler); },
     {"sampler on unit {last}"}},
    {"ArrayBuffer", [](const GlObjects& o) { gl.glBindBuffer(GL_ARRAY_BUFFER, o.buffer); }, {"array buffer"}},
    {"ElementArrayBuffer",
     [](const GlObjects& o) {
       // The element array buffer binding belongs to the bound vertex array, so a vertex array is
       // bound first and both entries are expected to change.
       gl.glBindVertexArray(o.vertexArray);
       gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, o.buffer);
     },
     {"vertex array", "element array buffer"}},
    {"UniformBuffer", [](const GlObjects& o) { gl.glBindBuffer(GL_UNIFORM_BUFFER, o.buffer); }, {"uniform buffer"}},
    {"PackBuffer", [](const GlObjects& o) { gl.glBindBuffer(GL_PIXEL_PACK_BUFFER, o.buffer); }, {"pixel pack buffer"}},
    {"UnpackBuffer",
     [](const GlObjects& o) { gl.glBindBuffer(GL_PIXEL_UNPACK_BUFFER, o.buffer); },
     {"pixel unpack buffer"}},
    {"IndirectBuffer",
     [](const GlObjects& o) { gl.glBindBuffer(GL_DRAW_INDIRECT_BUFFER, o.buffer); },
     {"draw indirect buffer"}},
    {"TransformFeedbackBuffer",
     [](const GlObjects& o) { gl.glBindBuffer(GL_TRANSFORM_FEEDBACK_BUFFER, o.buffer); },
     {"transform feedback buffer"}},
    {"VertexArray", [](const GlObjects& o) { gl.glBindVertexArray(o.vertexArray); }, {"vertex array"}},
    {"DrawFramebuffer",
     [](const GlObjects& o) { gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, o.framebuffer); },
     {"draw framebuffer"}},
    {"ReadFramebuffer",
     [](const GlObjects& o) { gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, o.framebuffer); },
     {"read framebuffer"}},
    {"Viewport", [](const GlObjects&) { glViewport(1, 2, 3, 4); }, {"viewport"}},
    {"Blend", [](const GlObjects&) { glEnable(GL_BLEND); }, {"blend"}},
    {"BlendEquation",
     [](const GlObjects&) { gl.glBlendEquationSeparate(GL_FUNC_ADD, GL_MAX); },
     {"blend equation (rgb, alpha)"}},
    {"BlendFunc",
     [](const GlObjects&) { gl.glBlendFuncSeparate(GL_ONE, GL_ZERO, GL_ONE, GL_ONE_MINUS_SRC_ALPHA); },
     {"blend func (src rgb, dst rgb, src alpha, dst alpha)"}},
    {"ScissorTest", [](const GlObjects&) { glEnable(GL_SCISSOR_TEST); }, {"scissor test"}},
    {"ScissorBox", [](const GlObjects&) { glScissor(5, 6, 7, 8); }, {"scissor box"}},
    {"DepthTest", [](const GlObjects&) { glEnable(GL_DEPTH_TEST); }, {"depth test"}},
    {"StencilTest", [](const GlObjects&) { glEnable(GL_STENCIL_TEST); }, {"stencil test"}},
    {"CullFace", [](const GlObjects&) { glEnable(GL_CULL_FACE); }, {"cull face"}},
    {"ColourMask", [](const GlObjects&) { glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE); }, {"colour mask"}},
    {"DepthMask", [](const GlObjects&) { glDepthMask(GL_FALSE); }, {"depth mask"}},
    {"DepthFunc", [](const GlObjects&) { glDepthFunc(GL_LEQUAL); }, {"depth func"}},
    {"FrontFace", [](const GlObjects&) { glFrontFace(GL_CW); }, {"front face"}},
    {"CullFaceMode", [](const GlObjects&) { glCullFace(GL_FRONT); }, {"cull face mode"}},
    {"PolygonMode", [](const GlObjects&) { glPolygonMode(GL_FRONT_AND_BACK, GL_LINE); }, {"polygon mode"}},
    {"ClearColour", [](const GlObjects&) { glClearColor(0.0f, 0.0f, 0.0f, 1.0f); }, {"clear colour"}},
    {"UnpackAlignment", [](const GlObjects&) { glPixelStorei(GL_UNPACK_ALIGNMENT, 1); }, {"unpack alignment"}},
    {"PackRowLength", [](const GlObjects&) { glPixelStorei(GL_PACK_ROW_LENGTH, 7); }, {"pack row length"}},
    {"BackStencilWriteMask",
     [](const GlObjects&) {
       // The separate stencil mask comes from the host's own procedure table, loaded on each call
       // of this change.
       hosting::HostGlProcs procs;
       hosting::loadHostGlProcs(procs);
       procs.glStencilMaskSeparate(GL_BACK, 3);
     },
     {"stencil back write mask"}},
    {"PointSize", [](const GlObjects&) { glPointSize(3.0f); }, {"point size"}},
    {"Hint",
     [](const GlObjects&) { glHint(GL_FRAGMENT_SHADER_DERIVATIVE_HINT, GL_NICEST); },
     {"fragment shader derivative hint"}},
};

// Gives each case a current test context, a known starting state and fresh objects to bind.
class StateSnapshot : public ::testing::TestWithParam<StateChange> {
 protected:
  // Every case starts from the FFGL defaults, so the snapshots before and after differ only by the
  // case's own change.
  void SetUp() override {
    ASSERT_TRUE(testing_support::useGlTestContext());
    testing_support::applyFfglDefaultGlState();
    gl.glGenBuffers(1, &objects.buffer);
    glGenTextures(1, &objects.texture2D);
    glGenTextures(1, &objects.textureArray);
    glGenTextures(1, &objects.textureCube);
    gl.glGenSamplers(1, &objects.sampler);
    gl.glGenVertexArrays(1, &objects.vertexArray);
    gl.glGenFramebuffers(1, &objects.framebuffer);
  }

  // Defaults are put back before the objects are deleted, so the next case starts from the same
  // state; deletion runs in reverse order of creation.
  void TearDown() override {
    testing_support::applyFfglDefaultGlState();
    gl.glDeleteFramebuffers(1, &objects.framebuffer);
    gl.glDeleteVertexArrays(1, &objects.vertexArray);
    gl.glDeleteSamplers(1, &objects.sampler);
    glDeleteTextures(1, &objects.textureCube);
    glDeleteTextures(1, &objects.textureArray);
    glDeleteTextures(1, &objects.texture2D);
    gl.glDeleteBuffers(1, &objects.buffer);
  }

  GlObjects objects;
};

TEST_P(StateSnapshot, ShowsTheChangeUnderItsNameAndReadsWithoutSideEffects) {
  // The state is read once more after the change; that read must equal `after`, which shows that
  // capturing the state changes nothing.
  const hosting::GlStateSnapshot before = hosting::captureGlState();
  GetParam().apply(objects);
  ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  const hosting::GlStateSnapshot after = hosting::captureGlState();
  EXPECT_EQ(hosting::captureGlState(), after) << "reading the state changed it";

  // Each entry of `before` must also be found in `after`; names whose values differ are collected
  // in the snapshot's own order.
  std::vector<std::string> changed;
  for (const hosting::GlStateEntry& entry : before.entries) {
    const std::vector<GLint>* now = after.find(entry.name);
    ASSERT_NE(now, nullptr) << entry.name;
    if (*now != entry.values) changed.push_back(entry.name);
  }
  // The six-character placeholder "{last}" is replaced by the last unit index, so with 80 units
  // the expected name becomes "sampler on unit 79".
  std::vector<std::string> expected = GetParam().changed;
  for (std::string& name : expected) {
    const std::size_t last = name.find("{last}");
    if (last != std::string::npos) name.replace(last, 6, std::to_string(lastUnit()));
  }
  // On failure the message lists every difference between the two snapshots, not only the names.
  EXPECT_EQ(changed, expected) << hosting::describeDifferences(before, after);
}

// Each case runs as its own test, named by its label.
INSTANTIATE_TEST_SUITE_P(Changes, StateSnapshot, ::testing::ValuesIn(kChanges),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
