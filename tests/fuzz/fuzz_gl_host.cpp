/*
 * Sets up the fuzzer's GL host on one process-wide headless context: three generated RGBA textures
 * and a framebuffer that draws into the third. Before a frame, prepareFrame binds that framebuffer
 * and switches on the state bits the input chose. After the plugin runs, hostStateRestored checks
 * what it left bound. cleanUp then puts the touched state back to GL defaults and drains queued
 * errors, so one frame's state does not carry into the next.
 */
#include "tests/fuzz/fuzz_gl_host.h"

#include <vector>

#include "fx/gl/gl_procs.h"
#include "tools/hosting/gl_context.h"

namespace fuzz {

namespace {

// Premultiplied texels with varied alpha, so the keys have something to cut.
GLuint makeTexture(int side) {
  std::vector<std::uint8_t> texels(static_cast<std::size_t>(side * side * 4));
  for (int i = 0; i < side * side; ++i) {
    // Alpha steps through i*37 mod 256, and each colour is taken modulo alpha+1 so it never
    // exceeds alpha. This keeps every texel validly premultiplied. For example, i = 2 gives alpha
    // 74 and red 22 % 75 = 22.
    const auto alpha = static_cast<std::uint8_t>((i * 37) & 0xff);
    texels[i * 4 + 0] = static_cast<std::uint8_t>((i * 11) % (alpha + 1));
    texels[i * 4 + 1] = static_cast<std::uint8_t>((i * 5) % (alpha + 1));
    texels[i * 4 + 2] = static_cast<std::uint8_t>((i * 3) % (alpha + 1));
    texels[i * 4 + 3] = alpha;
  }
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, side, side, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glBindTexture(GL_TEXTURE_2D, 0);
  return texture;
}

void setEnabled(GLenum capability, bool enabled) {
  if (enabled) {
    glEnable(capability);
  } else {
    glDisable(capability);
  }
}

}  // namespace

std::unique_ptr<FuzzGlHost> FuzzGlHost::create(std::string& error) {
  // The context lives as long as the process: Mesa leaks on eglTerminate, and every
  // fuzz input runs in it.
  static std::unique_ptr<hosting::GlContext> context = hosting::createHeadlessContext(error);
  // A null context is kept by the static. Later calls return null without retrying and leave error
  // unwritten, so only the first caller learns the reason.
  if (!context) return nullptr;

  std::unique_ptr<FuzzGlHost> gl(new FuzzGlHost);
  gl->pictureTexture_ = makeTexture(kPictureSide);
  gl->paddedTexture_ = makeTexture(kPaddedSide);
  gl->framebufferTexture_ = makeTexture(kFramebufferSide);
  fx::glProcs.glGenFramebuffers(1, &gl->framebuffer_);
  fx::glProcs.glBindFramebuffer(GL_FRAMEBUFFER, gl->framebuffer_);
  fx::glProcs.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, gl->framebufferTexture_,
                                     0);
  // Completeness is read while the framebuffer is still bound. It is unbound on both paths, so
  // create leaves binding 0.
  const bool complete = fx::glProcs.glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  fx::glProcs.glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!complete) {
    error = "the fuzzer's host framebuffer is incomplete";
    return nullptr;
  }
  return gl;
}

void FuzzGlHost::prepareFrame(std::uint8_t dirtyState) const {
  fx::glProcs.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  glViewport(0, 0, kFramebufferSide, kFramebufferSide);
  // The bit values 1, 2, 4 and 8 each enable one capability, 16 turns colour writes off and 32
  // sets a 4 x 4 scissor box at (2, 2). For example, 19 enables blend and scissor and masks
  // colour.
  setEnabled(GL_BLEND, dirtyState & 1);
  setEnabled(GL_SCISSOR_TEST, dirtyState & 2);
  setEnabled(GL_DEPTH_TEST, dirtyState & 4);
  setEnabled(GL_CULL_FACE, dirtyState & 8);
  const GLboolean write = (dirtyState & 16) ? GL_FALSE : GL_TRUE;
  glColorMask(write, write, write, write);
  if (dirtyState & 32) glScissor(2, 2, 4, 4);
}

bool FuzzGlHost::hostStateRestored() const {
  GLint framebuffer = -1;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
  GLint viewport[4] = {-1, -1, -1, -1};
  glGetIntegerv(GL_VIEWPORT, viewport);
  GLint program = -1;
  glGetIntegerv(GL_CURRENT_PROGRAM, &program);
  // The -1 seeds make the comparison fail if a query writes nothing. The program must be 0 and the
  // viewport must cover the whole 16 x 16 framebuffer.
  return static_cast<GLuint>(framebuffer) == framebuffer_ && viewport[0] == 0 && viewport[1] == 0 &&
         viewport[2] == kFramebufferSide && viewport[3] == kFramebufferSide && program == 0;
}

void FuzzGlHost::cleanUp() const {
  glDisable(GL_BLEND);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  fx::glProcs.glBindFramebuffer(GL_FRAMEBUFFER, 0);
  // Discards every queued error, so a later glGetError reports only calls made after this one.
  while (glGetError() != GL_NO_ERROR) {
  }
}

}  // namespace fuzz
