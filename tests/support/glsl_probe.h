// Pixel probes for GLSL on the test context: evaluating expressions into float
// texels, drawing a program over a target, and textures made from literal texels.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "fx/gl/gl_api.h"
#include "fx/gl/layered_frame_store.h"
#include "fx/gl/render_target.h"
#include "fx/gl/shader_program.h"
#include "fx/gl/texture.h"

namespace testing_support {

using Rgba = std::array<float, 4>;

// A texel given as 8-bit values, so that it survives an RGBA8 upload exactly.
constexpr Rgba rgbaBytes(int r, int g, int b, int a) {
  return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
}

// Texel i of the result is the value of vec4 expression i, written to a GL_RGBA32F
// target of N x 1 texels. The common library and then `declarations` come before
// the expressions. Empty when the probe does not build; the log is in `buildLog`.
std::vector<Rgba> evaluateGlsl(const std::string& declarations, const std::vector<std::string>& vec4Expressions,
                               std::string* buildLog = nullptr);

// Makes `program` current and draws the full-viewport triangle with it into the
// whole of `target`, then reads the target back as floats, bottom row first. The
// program's uniforms and textures must be in place. Leaves framebuffer 0 and no
// vertex array bound; the program stays current.
std::vector<Rgba> drawFullscreen(const fx::ShaderProgram& program, const fx::RenderTarget& target);

// `texture` made from `texels` (bottom row first) converted by GL to `internalFormat`,
// clamped at its edges. False (texture released) when GL refused it.
bool makeTexture(fx::Texture& texture, int width, int height, GLenum internalFormat, const std::vector<Rgba>& texels,
                 GLenum filter);

// Writes `texels` (bottom row first, the store's full size) into one layer. Keeps
// the active unit and unit 0's array binding. False when the size does not match.
bool uploadLayer(const fx::LayeredFrameStore& store, int layer, const std::vector<Rgba>& texels);

// Binds `texture` to `target` on `unit` and leaves that unit active.
void bindTextureUnit(int unit, GLenum target, GLuint texture);

// Every component of `got` within `tolerance` of `want`.
testing::AssertionResult rgbaNear(const Rgba& got, const Rgba& want, float tolerance);

}  // namespace testing_support
