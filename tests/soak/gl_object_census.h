// Counts every GL object the program creates and deletes, by kind, so that a test
// can show that the plugin's life cycles leave none behind. Framebuffers, programs,
// shaders, vertex arrays and buffers are counted by swapping counting wrappers into
// the plugin's GL entry-point table; textures, which the GL 1.1 functions make, by
// this program's own glGenTextures and glDeleteTextures, which the linker binds
// ahead of the system library's.
#pragma once

#include <array>
#include <cstddef>
#include <set>
#include <utility>
#include <vector>

#include "fx/gl/gl_api.h"

namespace soak {

enum class GlObjectKind { Texture, Framebuffer, Program, Shader, VertexArray, Buffer };
constexpr std::size_t kGlObjectKinds = 6;

const char* kindName(GlObjectKind kind);

struct GlObjectTotals {
  unsigned long long created = 0;
  unsigned long long deleted = 0;
  unsigned long long strayDeletes = 0;  // non-zero names deleted while not live: double or foreign deletes
};

using LiveGlObjects = std::array<std::set<GLuint>, kGlObjectKinds>;

// Swaps the counting wrappers into fx::glProcs. The table must be loaded already
// (the headless context does that), so that the plugin's own load keeps them.
bool installGlObjectCensus();

LiveGlObjects liveGlObjects();
std::array<GlObjectTotals, kGlObjectKinds> glObjectTotals();

// The names deleted since the last call that GL still reports as objects of their
// kind (empty when every deletion really happened); then forgets them, so that the
// census holds no more than the live names between two calls.
std::vector<std::pair<GlObjectKind, GLuint>> takeDeletedNamesStillAlive();

}  // namespace soak
