// The per-instance bracket around one frame's GL work, and the one place that
// lists what a frame does to the host's GL state. It owns the empty vertex array
// for full-screen draws and the sampler object every texture is sampled through,
// knows the host's framebuffer, and for each item below saves the host's value,
// sets what the passes need, and puts the host's value back when the frame ends:
//
//   program, array buffer, active texture unit, draw and read framebuffers
//                      saved at beginFrame, put back by restore (an effect may bind
//                      its own between them)
//   vertex array       saved at beginFrame, which binds the plugin's own for the
//                      whole frame, put back by restore
//   2D and 2D-array bindings and the sampler binding of each unit a pass binds
//                      saved on the unit's first bindTexture, put back by restore;
//                      the plugin's sampler overrides whatever filter, wrap or
//                      mipmap setting a host texture or sampler carries, so no
//                      parameter of a host texture is ever touched
//   scissor, depth, stencil, cull face, colour logic op, dither, rasterizer
//   discard, sRGB writes, sample alpha-to-coverage, sample coverage, sample mask,
//   clip distances 0-7
//                      off for the passes when the host left them on, then on again
//   colour mask        all channels for the passes, then the host's
//   polygon mode       GL_FILL for the passes, then the host's
//   point size         set for a tile draw, the host's put back right after it
//   blending           off for the passes; a frame ends with it off at FFGL's
//                      defaults (ADD, ONE/ZERO), whatever the host had
//
// The viewport is saved and put back around the frame by the framework. Allocations
// of the plugin's own textures guard the unpack state themselves
// (PixelUnpackScope), since they run seldom and also outside frames.
#pragma once

#include <array>
#include <cstdint>

#include "fx/gl/draw_timer.h"
#include "fx/gl/gl_api.h"

namespace fx {

class DrawState {
 public:
  static constexpr int kUnits = 32;

  DrawState() = default;
  DrawState(const DrawState&) = delete;
  DrawState& operator=(const DrawState&) = delete;

  // The vertex array and the sampler; false when GL gives either no name.
  bool createObjects();
  void releaseObjects();

  void beginFrame(GLuint hostFramebuffer);
  // `target` is GL_TEXTURE_2D or GL_TEXTURE_2D_ARRAY; `unit` is below kUnits. The
  // unit stays active and samples through the plugin's sampler.
  void bindTexture(int unit, GLuint texture, GLenum target);
  void bindTarget(GLuint framebuffer, GLsizei width, GLsizei height);
  void bindHostFramebuffer(GLsizei width, GLsizei height);
  // With the vertex array that beginFrame binds; a caller drawing outside a frame
  // binds vertexArray() itself. `label` names the pass for an attached timer.
  void drawFullscreenTriangle(const char* label = "draw");
  // One point of `side` x `side` pixels for each of `tiles` tiles, for a program whose
  // vertex stage places them from gl_VertexID (and writes gl_PointSize, which counts
  // when the host left GL_PROGRAM_POINT_SIZE on); with the vertex array beginFrame
  // binds. The host's point size is put back.
  void drawTilePoints(int tiles, float side, const char* label);
  // Sets every texel of the bound target to transparent black; timed as a draw.
  void clearToTransparent(const char* label);
  // Times every draw from now on; null (the default, and always for a host) stops.
  void setDrawTimer(DrawTimer* timer) { drawTimer_ = timer; }
  void restore();

  GLuint vertexArray() const { return vertexArray_; }
  GLuint sampler() const { return sampler_; }
  GLuint hostFramebuffer() const { return hostFramebuffer_; }

 private:
  struct HostUnit {
    GLint texture2D = 0;
    GLint textureArray = 0;
    GLint sampler = 0;
  };
  struct HostState {
    GLint program = 0;
    GLint vertexArray = 0;
    GLint arrayBuffer = 0;
    GLint activeTexture = GL_TEXTURE0;
    GLint drawFramebuffer = 0;
    GLint readFramebuffer = 0;
    std::uint32_t switchedOff = 0;  // bit i: capability i of the list was on and is off for the passes
    bool colorMaskSet = false;
    GLboolean colorMask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
    bool polygonModeSet = false;
    GLint polygonMode = GL_FILL;
  };

  GLuint vertexArray_ = 0;
  GLuint sampler_ = 0;
  GLuint hostFramebuffer_ = 0;
  DrawTimer* drawTimer_ = nullptr;
  int highestUnit_ = -1;
  std::uint32_t saved2D_ = 0;       // bit i: unit i's host 2D binding is saved
  std::uint32_t savedArray_ = 0;    // bit i: unit i's host 2D-array binding is saved
  std::uint32_t savedSampler_ = 0;  // bit i: unit i's host sampler is saved and the plugin's bound
  std::array<HostUnit, kUnits> hostUnits_{};
  HostState host_;
};

}  // namespace fx
