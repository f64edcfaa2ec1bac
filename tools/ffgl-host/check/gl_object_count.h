// How many GL objects of each kind the current context holds, found by asking
// glIs* of each name: a plugin's objects are counted whatever entry points it
// resolved for itself. A name generated but never bound is no object yet (glIs*
// says so) and holds no memory: it is not counted.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace ffgl_host {

enum class GlObjectKind {
  Texture,
  Buffer,
  Framebuffer,
  Renderbuffer,
  Program,
  Shader,
  VertexArray,
  Sampler,
  Query,
};
constexpr std::size_t kGlObjectKinds = 9;

using GlObjectCounts = std::array<std::uint64_t, kGlObjectKinds>;

// Needs a current context; all zero where an entry point is missing.
GlObjectCounts countGlObjects();

// What `after` holds beyond `before`, kind by kind, for a run of `frames` frames:
// "600 textures (100 a frame), 1 framebuffer"; empty when nothing grew.
std::string objectsLeftText(const GlObjectCounts& before, const GlObjectCounts& after, std::size_t frames);

}  // namespace ffgl_host
