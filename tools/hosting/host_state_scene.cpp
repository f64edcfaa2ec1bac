/*
 * Creates and owns the objects a host-state table can bind, all in the current context. create
 * resolves the host's extra entry points, then makes textures, two framebuffers, samplers, a
 * program, a vertex array and three buffers, and restores the bindings it touched. Only then does
 * it check framebuffer completeness, object names and the GL error flag. Returning null at any
 * check destroys the partly made scene, whose destructor deletes whatever names were made. The
 * remaining methods move pixels into the input and output textures and back out of the host
 * framebuffer.
 */
#include "tools/hosting/host_state_scene.h"

#include "fx/gl/gl_procs.h"
#include "tools/hosting/texture_upload.h"

namespace hosting {

namespace {

// A program that links with no inputs: every vertex at the origin, every fragment white. Only its
// name is used, bound by the table as the current program.
const char* const kVertexSource =
    "#version 410 core\nvoid main() { gl_Position = vec4(0.0, 0.0, 0.0, 1.0); }\n";
const char* const kFragmentSource =
    "#version 410 core\nout vec4 colour;\nvoid main() { colour = vec4(1.0); }\n";

// Compile status is not checked here; a shader that fails to compile makes the link fail, and
// linkProgram checks that.
GLuint compile(GLenum type, const char* source) {
  const GLuint shader = fx::glProcs.glCreateShader(type);
  fx::glProcs.glShaderSource(shader, 1, &source, nullptr);
  fx::glProcs.glCompileShader(shader);
  return shader;
}

GLuint linkProgram() {
  const GLuint vertex = compile(GL_VERTEX_SHADER, kVertexSource);
  const GLuint fragment = compile(GL_FRAGMENT_SHADER, kFragmentSource);
  const GLuint program = fx::glProcs.glCreateProgram();
  fx::glProcs.glAttachShader(program, vertex);
  fx::glProcs.glAttachShader(program, fragment);
  fx::glProcs.glLinkProgram(program);
  // Deleting after the link only flags the shaders; GL frees them once the program that holds them
  // is deleted.
  fx::glProcs.glDeleteShader(vertex);
  fx::glProcs.glDeleteShader(fragment);
  GLint linked = GL_FALSE;
  fx::glProcs.glGetProgramiv(program, GL_LINK_STATUS, &linked);
  if (linked == GL_TRUE) return program;
  // On failure the program is deleted and 0 returned, which create reports as an error.
  fx::glProcs.glDeleteProgram(program);
  return 0;
}

// A tiny texture of `target` with level 0 only, at GL's default parameters.
GLuint spareTexture(GLenum target) {
  // Storage is allocated with null data, so the texels are undefined: 2 x 2, with 2 layers for the
  // array kind. It binds on the active unit and then unbinds the target, leaving that target at 0.
  GLuint name = 0;
  glGenTextures(1, &name);
  glBindTexture(target, name);
  if (target == GL_TEXTURE_2D_ARRAY) {
    fx::glProcs.glTexImage3D(target, 0, GL_RGBA8, 2, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  } else {
    glTexImage2D(target, 0, GL_RGBA8, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  }
  glBindTexture(target, 0);
  return name;
}

GLuint buffer(GLenum target) {
  GLuint name = 0;
  fx::glProcs.glGenBuffers(1, &name);
  fx::glProcs.glBindBuffer(target, name);
  // 16 bytes of undefined contents; the target is left bound to 0.
  fx::glProcs.glBufferData(target, 16, nullptr, GL_STATIC_DRAW);
  fx::glProcs.glBindBuffer(target, 0);
  return name;
}

// Sampler parameters are set on the name directly, so no unit's bindings change.
GLuint sampler(GLint minFilter, GLint magFilter, GLint wrap) {
  GLuint name = 0;
  fx::glProcs.glGenSamplers(1, &name);
  fx::glProcs.glSamplerParameteri(name, GL_TEXTURE_MIN_FILTER, minFilter);
  fx::glProcs.glSamplerParameteri(name, GL_TEXTURE_MAG_FILTER, magFilter);
  fx::glProcs.glSamplerParameteri(name, GL_TEXTURE_WRAP_S, wrap);
  fx::glProcs.glSamplerParameteri(name, GL_TEXTURE_WRAP_T, wrap);
  return name;
}

}  // namespace

std::unique_ptr<HostStateScene> HostStateScene::create(std::uint32_t width, std::uint32_t height,
                                                       std::string& error) {
  // The constructor is private, so make_unique cannot reach it. Owning the scene from here on lets
  // each early return free what exists.
  std::unique_ptr<HostStateScene> scene(new HostStateScene(width, height));
  HostStateScene& s = *scene;
  // Checked first: without these entry points the host cannot set its state, and no GL object has
  // been made yet.
  if (!loadHostGlProcs(s.gl_)) {
    error = "the context lacks the entry points the host sets its state with";
    return nullptr;
  }
  GLint savedDraw = 0, savedRead = 0, savedUnit = GL_TEXTURE0, saved2D = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &savedDraw);
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &savedRead);
  // The active unit and unit 0's 2D binding are saved because the textures below are created and
  // bound on unit 0.
  glGetIntegerv(GL_ACTIVE_TEXTURE, &savedUnit);
  fx::glProcs.glActiveTexture(GL_TEXTURE0);
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &saved2D);

  // The input keeps GL's default parameters apart from filter and wrap: its level
  // range reaches past level 0, so a mipmapped minifying filter leaves it incomplete.
  s.inputTexture_ = createRgba8Texture(width, height, GL_LINEAR);
  glBindTexture(GL_TEXTURE_2D, s.inputTexture_);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 1000);
  // Three outputs: attachments 0 and 1 of the host framebuffer and attachment 0 of the other
  // framebuffer.
  for (GLuint& texture : s.outputTextures_) texture = createRgba8Texture(width, height, GL_NEAREST);
  s.spare2D_ = spareTexture(GL_TEXTURE_2D);
  s.spareArray_ = spareTexture(GL_TEXTURE_2D_ARRAY);
  s.spareRectangle_ = spareTexture(GL_TEXTURE_RECTANGLE);
  // spareTexture already unbound the array and rectangle targets, so only the 2D binding needs
  // putting back.
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(saved2D));
  fx::glProcs.glActiveTexture(static_cast<GLenum>(savedUnit));

  fx::glProcs.glGenFramebuffers(1, &s.hostFramebuffer_);
  fx::glProcs.glBindFramebuffer(GL_FRAMEBUFFER, s.hostFramebuffer_);
  fx::glProcs.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, s.outputTextures_[0], 0);
  fx::glProcs.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT1, GL_TEXTURE_2D, s.outputTextures_[1], 0);
  // Read while the host framebuffer is still bound; the checks wait until every object exists.
  const GLenum hostStatus = fx::glProcs.glCheckFramebufferStatus(GL_FRAMEBUFFER);
  fx::glProcs.glGenFramebuffers(1, &s.otherFramebuffer_);
  fx::glProcs.glBindFramebuffer(GL_FRAMEBUFFER, s.otherFramebuffer_);
  fx::glProcs.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, s.outputTextures_[2], 0);
  const GLenum otherStatus = fx::glProcs.glCheckFramebufferStatus(GL_FRAMEBUFFER);
  // The GL_FRAMEBUFFER binds above replaced both targets, so both saved bindings are restored.
  fx::glProcs.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(savedDraw));
  fx::glProcs.glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(savedRead));

  s.nearestSampler_ = sampler(GL_NEAREST, GL_NEAREST, GL_REPEAT);
  s.mipmapSampler_ = sampler(GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, GL_MIRRORED_REPEAT);
  s.program_ = linkProgram();
  fx::glProcs.glGenVertexArrays(1, &s.vertexArray_);
  s.arrayBuffer_ = buffer(GL_ARRAY_BUFFER);
  s.unpackBuffer_ = buffer(GL_PIXEL_UNPACK_BUFFER);
  s.packBuffer_ = buffer(GL_PIXEL_PACK_BUFFER);

  // Every object exists by now, so an early return deletes them all through the destructor.
  if (hostStatus != GL_FRAMEBUFFER_COMPLETE || otherStatus != GL_FRAMEBUFFER_COMPLETE) {
    error = "the host framebuffers are incomplete";
    return nullptr;
  }
  if (s.program_ == 0 || s.inputTexture_ == 0 || s.vertexArray_ == 0) {
    error = "GL refused one of the host's objects";
    return nullptr;
  }
  // glGetError returns any error recorded since the flag was last read, so an error raised in any
  // step above fails create.
  if (glGetError() != GL_NO_ERROR) {
    error = "GL reported an error while the host's objects were made";
    return nullptr;
  }
  return scene;
}

HostStateScene::~HostStateScene() {
  // glDelete calls ignore names that are 0, so a partly made scene is deleted the same way as a
  // full one.
  const GLuint framebuffers[] = {hostFramebuffer_, otherFramebuffer_};
  fx::glProcs.glDeleteFramebuffers(2, framebuffers);
  glDeleteTextures(3, outputTextures_);
  const GLuint textures[] = {inputTexture_, spare2D_, spareArray_, spareRectangle_};
  glDeleteTextures(4, textures);
  const GLuint samplers[] = {nearestSampler_, mipmapSampler_};
  if (fx::glProcs.glDeleteSamplers) fx::glProcs.glDeleteSamplers(2, samplers);
  if (program_) fx::glProcs.glDeleteProgram(program_);
  fx::glProcs.glDeleteVertexArrays(1, &vertexArray_);
  const GLuint buffers[] = {arrayBuffer_, unpackBuffer_, packBuffer_};
  fx::glProcs.glDeleteBuffers(3, buffers);
}

void HostStateScene::uploadInput(const Image& picture) const {
  uploadTexels(inputTexture_, 0, 0, width_, height_, picture.pixels.data());
}

Image HostStateScene::readOutput() const {
  fx::glProcs.glBindFramebuffer(GL_READ_FRAMEBUFFER, hostFramebuffer_);
  glReadBuffer(GL_COLOR_ATTACHMENT0);
  fx::glProcs.glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
  // Every pack parameter a host state may set goes back to 0, so the rows land tightly in the
  // image whatever state was applied before.
  for (GLenum name : {GL_PACK_ROW_LENGTH, GL_PACK_IMAGE_HEIGHT, GL_PACK_SKIP_PIXELS, GL_PACK_SKIP_ROWS,
                      GL_PACK_SKIP_IMAGES, GL_PACK_SWAP_BYTES, GL_PACK_LSB_FIRST}) {
    glPixelStorei(name, 0);
  }
  // Alignment 1 adds no padding between rows.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  Image image = Image::filled(width_, height_, {0, 0, 0, 0});
  glReadPixels(0, 0, static_cast<GLsizei>(width_), static_cast<GLsizei>(height_), GL_RGBA, GL_UNSIGNED_BYTE,
               image.pixels.data());
  return image;
}

void HostStateScene::clearOutput(Rgba8 colour) const {
  const Image image = Image::filled(width_, height_, colour);
  // Both attachments get the same colour, so a frame starts from it whichever draw buffers a host
  // state selected.
  uploadTexels(outputTextures_[0], 0, 0, width_, height_, image.pixels.data());
  uploadTexels(outputTextures_[1], 0, 0, width_, height_, image.pixels.data());
}

}  // namespace hosting
