/*
 * Runs GLSL on the GL test context and reads the results back as float texels. evaluateGlsl builds
 * a fragment shader in which each pixel column picks one expression, draws it through
 * drawFullscreen into an N x 1 float target, then releases the target and the program. The other
 * helpers build textures or array layers from literal texels and compare colours within a
 * tolerance.
 */
#include "tests/support/glsl_probe.h"

#include <cmath>

#include "fx/gl/gl_procs.h"

namespace testing_support {

namespace {

std::string probeSource(const std::string& declarations, const std::vector<std::string>& expressions) {
  // The marker line stands for the common library, which has to come before `declarations`.
  std::string source = "#version 410 core\n//#include common\n";
  source += declarations;
  // Pixel centres lie at i + 0.5, so truncating gl_FragCoord.x gives column i; for example, column
  // 2 has x = 2.5 and index 2.
  source += "\nout vec4 fragColor;\nvoid main() {\n  int probeIndex = int(gl_FragCoord.x);\n  vec4 probeValue = vec4(0.0);\n";
  for (std::size_t i = 0; i < expressions.size(); ++i) {
    // Each column takes only its own expression; a column with no matching index stays at
    // vec4(0.0).
    source += "  if (probeIndex == " + std::to_string(i) + ") probeValue = vec4(" + expressions[i] + ");\n";
  }
  source += "  fragColor = probeValue;\n}\n";
  return source;
}

}  // namespace

std::vector<Rgba> evaluateGlsl(const std::string& declarations, const std::vector<std::string>& vec4Expressions,
                               std::string* buildLog) {
  fx::ShaderProgram program;
  const bool built = program.build(probeSource(declarations, vec4Expressions).c_str(), "glsl_probe");
  // The log is copied before the early return, so a failed build still reports why.
  if (buildLog) *buildLog = program.log();
  if (!built) return {};

  fx::RenderTarget target;
  std::vector<Rgba> values;
  // A float target keeps each value as the shader wrote it, without 8-bit rounding or clamping.
  if (target.create(static_cast<int>(vec4Expressions.size()), 1, GL_RGBA32F, GL_NEAREST, GL_CLAMP_TO_EDGE)) {
    values = drawFullscreen(program, target);
    fx::glProcs.glUseProgram(0);
  }
  // Both are released whether or not the target was made; in that case the result stays empty.
  target.release();
  program.release();
  return values;
}

std::vector<Rgba> drawFullscreen(const fx::ShaderProgram& program, const fx::RenderTarget& target) {
  const int width = target.texture().width();
  const int height = target.texture().height();
  // A core profile needs a bound vertex array to draw, even with no attributes, so a temporary one
  // is made here and deleted below.
  GLuint vertexArray = 0;
  fx::glProcs.glGenVertexArrays(1, &vertexArray);
  fx::glProcs.glBindVertexArray(vertexArray);
  fx::glProcs.glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer());
  glViewport(0, 0, width, height);
  program.use();
  glDrawArrays(GL_TRIANGLES, 0, 3);

  std::vector<Rgba> texels(static_cast<std::size_t>(width) * height);
  // With 16-byte float texels, each row is a multiple of 4 bytes, so rows arrive with no padding.
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_FLOAT, texels.data());

  fx::glProcs.glBindFramebuffer(GL_FRAMEBUFFER, 0);
  fx::glProcs.glBindVertexArray(0);
  fx::glProcs.glDeleteVertexArrays(1, &vertexArray);
  return texels;
}

bool makeTexture(fx::Texture& texture, int width, int height, GLenum internalFormat, const std::vector<Rgba>& texels,
                 GLenum filter) {
  // On a size mismatch, `texture` is left untouched.
  if (texels.size() != static_cast<std::size_t>(width) * height) return false;
  if (texture.create(width, height, internalFormat, filter, GL_CLAMP_TO_EDGE, texels.data(), GL_RGBA, GL_FLOAT,
                     false)) {
    return true;
  }
  // Releasing on failure leaves no half-made texture behind.
  texture.release();
  return false;
}

bool uploadLayer(const fx::LayeredFrameStore& store, int layer, const std::vector<Rgba>& texels) {
  if (texels.size() != static_cast<std::size_t>(store.width()) * store.height()) return false;
  GLint savedUnit = GL_TEXTURE0;
  // The active unit and unit 0's array binding are saved here, so the upload leaves the caller's
  // texture state as it found it.
  glGetIntegerv(GL_ACTIVE_TEXTURE, &savedUnit);
  fx::glProcs.glActiveTexture(GL_TEXTURE0);
  GLint savedArray = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D_ARRAY, &savedArray);
  glBindTexture(GL_TEXTURE_2D_ARRAY, store.texture());
  // Writes a region of depth 1 at z offset `layer`, which replaces exactly one layer.
  fx::glProcs.glTexSubImage3D(GL_TEXTURE_2D_ARRAY, 0, 0, 0, layer, store.width(), store.height(), 1, GL_RGBA,
                              GL_FLOAT, texels.data());
  glBindTexture(GL_TEXTURE_2D_ARRAY, static_cast<GLuint>(savedArray));
  fx::glProcs.glActiveTexture(static_cast<GLenum>(savedUnit));
  return true;
}

void bindTextureUnit(int unit, GLenum target, GLuint texture) {
  fx::glProcs.glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
  glBindTexture(target, texture);
}

testing::AssertionResult rgbaNear(const Rgba& got, const Rgba& want, float tolerance) {
  for (int i = 0; i < 4; ++i) {
    // The negated test also counts a NaN difference as a mismatch.
    if (!(std::fabs(got[i] - want[i]) <= tolerance)) {
      return testing::AssertionFailure() << "got (" << got[0] << ", " << got[1] << ", " << got[2] << ", " << got[3]
                                         << "), want (" << want[0] << ", " << want[1] << ", " << want[2] << ", "
                                         << want[3] << ") within " << tolerance;
    }
  }
  return testing::AssertionSuccess();
}

}  // namespace testing_support
