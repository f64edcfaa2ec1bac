#include "tools/ffgl-host/check/gl_object_count.h"

#include "fx/gl/gl_procs.h"

namespace ffgl_host {

namespace {

using IsObject = GLboolean(APIENTRY*)(GLuint);

struct KindInfo {
  const char* isName;  // the glIs* entry point
  const char* one;
  const char* many;
};

constexpr KindInfo kKinds[kGlObjectKinds] = {
    {"glIsTexture", "texture", "textures"},
    {"glIsBuffer", "buffer", "buffers"},
    {"glIsFramebuffer", "framebuffer", "framebuffers"},
    {"glIsRenderbuffer", "renderbuffer", "renderbuffers"},
    {"glIsProgram", "program", "programs"},
    {"glIsShader", "shader", "shaders"},
    {"glIsVertexArray", "vertex array", "vertex arrays"},
    {"glIsSampler", "sampler", "samplers"},
    {"glIsQuery", "query", "queries"},
};

// Drivers hand out names from 1 upwards, reusing freed ones or counting on: the
// search goes this far past the highest name found, and never beyond the last.
constexpr GLuint kNamesPastHighest = 4096;
constexpr GLuint kLastName = 1u << 22;

std::uint64_t countOf(IsObject isObject) {
  std::uint64_t count = 0;
  GLuint highest = 0;
  for (GLuint name = 1; name <= highest + kNamesPastHighest && name <= kLastName; ++name) {
    if (!isObject(name)) continue;
    ++count;
    highest = name;
  }
  return count;
}

}  // namespace

GlObjectCounts countGlObjects() {
  GlObjectCounts counts{};
  for (std::size_t kind = 0; kind < kGlObjectKinds; ++kind) {
    const auto isObject = reinterpret_cast<IsObject>(fx::resolveGlProc(kKinds[kind].isName));
    if (isObject) counts[kind] = countOf(isObject);
  }
  return counts;
}

std::string objectsLeftText(const GlObjectCounts& before, const GlObjectCounts& after, std::size_t frames) {
  std::string text;
  for (std::size_t kind = 0; kind < kGlObjectKinds; ++kind) {
    if (after[kind] <= before[kind]) continue;
    const std::uint64_t left = after[kind] - before[kind];
    text += (text.empty() ? "" : ", ") + std::to_string(left) + " " + (left == 1 ? kKinds[kind].one : kKinds[kind].many);
    // Fewer than one a frame: left by the instance, not by its frames.
    if (frames > 0 && left >= frames) text += " (" + std::to_string(left / frames) + " a frame)";
  }
  return text;
}

}  // namespace ffgl_host
