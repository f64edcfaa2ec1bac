/*
 * Keeps one process-wide record per object kind. A creating wrapper calls the real entry point
 * first and then records the names it got; a deleting wrapper records the names and then forwards
 * them. Installation copies the loaded entry-point table as the forwarding target and then
 * overwrites ten entries with wrappers. Textures go through extern "C" definitions that find the
 * system functions with RTLD_NEXT. The query functions hand out copies, and the check on deleted
 * names asks GL itself whether each one still exists.
 */
#include "tests/soak/gl_object_census.h"

#include <dlfcn.h>

#include "fx/gl/gl_procs.h"

namespace soak {

namespace {

// A name sits in live from its creation to its deletion, then moves to deleted; if GL hands out
// the same name again, it moves back to live.
struct KindRecord {
  std::set<GLuint> live;
  std::set<GLuint> deleted;  // deleted since the last check, and not made again
  GlObjectTotals totals;
};

// kinds is indexed by the enum's value; real is the copy of the table taken at installation.
struct Census {
  std::array<KindRecord, kGlObjectKinds> kinds;
  fx::GlProcs real;  // the entry points the wrappers forward to
};

// Process-wide because GL calls the wrappers through plain function pointers.
Census& census() {
  // Built on first use, which may be a texture call made before installGlObjectCensus runs.
  static Census instance;
  return instance;
}

KindRecord& record(GlObjectKind kind) { return census().kinds[static_cast<std::size_t>(kind)]; }

void created(GlObjectKind kind, GLsizei count, const GLuint* names) {
  KindRecord& r = record(kind);
  for (GLsizei i = 0; i < count; ++i) {
    // Name 0 is skipped on both sides: GL ignores deleting 0, and a failed glCreateProgram or
    // glCreateShader returns 0.
    if (names[i] == 0) continue;
    r.live.insert(names[i]);
    // A reused name must not later be reported as a deletion that failed to happen.
    r.deleted.erase(names[i]);
    ++r.totals.created;
  }
}

void deleted(GlObjectKind kind, GLsizei count, const GLuint* names) {
  KindRecord& r = record(kind);
  for (GLsizei i = 0; i < count; ++i) {
    if (names[i] == 0) continue;
    // Deleting a name that is not live, for example a second delete or one made before counting
    // began, counts as a stray delete and is left out of deleted.
    if (r.live.erase(names[i]) == 0) {
      ++r.totals.strayDeletes;
      continue;
    }
    r.deleted.insert(names[i]);
    ++r.totals.deleted;
  }
}

void APIENTRY genFramebuffers(GLsizei n, GLuint* names) {
  census().real.glGenFramebuffers(n, names);
  created(GlObjectKind::Framebuffer, n, names);
}
void APIENTRY deleteFramebuffers(GLsizei n, const GLuint* names) {
  deleted(GlObjectKind::Framebuffer, n, names);
  census().real.glDeleteFramebuffers(n, names);
}
void APIENTRY genVertexArrays(GLsizei n, GLuint* names) {
  census().real.glGenVertexArrays(n, names);
  created(GlObjectKind::VertexArray, n, names);
}
void APIENTRY deleteVertexArrays(GLsizei n, const GLuint* names) {
  deleted(GlObjectKind::VertexArray, n, names);
  census().real.glDeleteVertexArrays(n, names);
}
void APIENTRY genBuffers(GLsizei n, GLuint* names) {
  census().real.glGenBuffers(n, names);
  created(GlObjectKind::Buffer, n, names);
}
void APIENTRY deleteBuffers(GLsizei n, const GLuint* names) {
  deleted(GlObjectKind::Buffer, n, names);
  census().real.glDeleteBuffers(n, names);
}
// Programs and shaders arrive one name at a time, so they are recorded as a count of 1.
GLuint APIENTRY createProgram() {
  const GLuint name = census().real.glCreateProgram();
  created(GlObjectKind::Program, 1, &name);
  return name;
}
void APIENTRY deleteProgram(GLuint name) {
  deleted(GlObjectKind::Program, 1, &name);
  census().real.glDeleteProgram(name);
}
GLuint APIENTRY createShader(GLenum type) {
  const GLuint name = census().real.glCreateShader(type);
  created(GlObjectKind::Shader, 1, &name);
  return name;
}
void APIENTRY deleteShader(GLuint name) {
  deleted(GlObjectKind::Shader, 1, &name);
  census().real.glDeleteShader(name);
}

using IsObjectFunction = GLboolean(APIENTRY*)(GLuint);

// Texture uses the GL 1.1 export directly; the other kinds resolve their query functions by name.
IsObjectFunction isObjectFunction(GlObjectKind kind) {
  switch (kind) {
    case GlObjectKind::Texture:
      return &glIsTexture;
    case GlObjectKind::Framebuffer:
      return reinterpret_cast<IsObjectFunction>(fx::resolveGlProc("glIsFramebuffer"));
    case GlObjectKind::Program:
      return reinterpret_cast<IsObjectFunction>(fx::resolveGlProc("glIsProgram"));
    case GlObjectKind::Shader:
      return reinterpret_cast<IsObjectFunction>(fx::resolveGlProc("glIsShader"));
    case GlObjectKind::VertexArray:
      return reinterpret_cast<IsObjectFunction>(fx::resolveGlProc("glIsVertexArray"));
    case GlObjectKind::Buffer:
      return reinterpret_cast<IsObjectFunction>(fx::resolveGlProc("glIsBuffer"));
  }
  return nullptr;
}

template <typename Function>
Function systemFunction(const char* name) {
  // RTLD_NEXT skips this program's own glGenTextures and glDeleteTextures, so the wrappers reach
  // the system's functions instead of calling themselves.
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

const char* kindName(GlObjectKind kind) {
  switch (kind) {
    case GlObjectKind::Texture:
      return "textures";
    case GlObjectKind::Framebuffer:
      return "framebuffers";
    case GlObjectKind::Program:
      return "programs";
    case GlObjectKind::Shader:
      return "shaders";
    case GlObjectKind::VertexArray:
      return "vertex arrays";
    case GlObjectKind::Buffer:
      return "buffers";
  }
  return "?";
}

bool installGlObjectCensus() {
  // Leaves the table untouched and returns false unless glProcsLoadState answers 0.
  if (fx::glProcsLoadState() != 0) return false;
  // The copy is taken before the entries are overwritten, so that each wrapper forwards to the
  // original function.
  census().real = fx::glProcs;
  fx::glProcs.glGenFramebuffers = genFramebuffers;
  fx::glProcs.glDeleteFramebuffers = deleteFramebuffers;
  fx::glProcs.glGenVertexArrays = genVertexArrays;
  fx::glProcs.glDeleteVertexArrays = deleteVertexArrays;
  fx::glProcs.glGenBuffers = genBuffers;
  fx::glProcs.glDeleteBuffers = deleteBuffers;
  fx::glProcs.glCreateProgram = createProgram;
  fx::glProcs.glDeleteProgram = deleteProgram;
  fx::glProcs.glCreateShader = createShader;
  fx::glProcs.glDeleteShader = deleteShader;
  return true;
}

LiveGlObjects liveGlObjects() {
  LiveGlObjects live;
  // These are copies of the sets, so later GL calls do not change a snapshot already taken.
  for (std::size_t k = 0; k < kGlObjectKinds; ++k) live[k] = census().kinds[k].live;
  return live;
}

std::array<GlObjectTotals, kGlObjectKinds> glObjectTotals() {
  std::array<GlObjectTotals, kGlObjectKinds> totals;
  for (std::size_t k = 0; k < kGlObjectKinds; ++k) totals[k] = census().kinds[k].totals;
  return totals;
}

std::vector<std::pair<GlObjectKind, GLuint>> takeDeletedNamesStillAlive() {
  std::vector<std::pair<GlObjectKind, GLuint>> alive;
  for (std::size_t k = 0; k < kGlObjectKinds; ++k) {
    const auto kind = static_cast<GlObjectKind>(k);
    const IsObjectFunction isObject = isObjectFunction(kind);
    for (const GLuint name : census().kinds[k].deleted) {
      // When no query function is known, every deleted name is reported.
      if (!isObject || isObject(name)) alive.emplace_back(kind, name);
    }
    // Cleared after each kind, so the next call reports only deletions made after this one.
    census().kinds[k].deleted.clear();
  }
  return alive;
}

}  // namespace soak

// Textures come from the GL 1.1 exports, which the plugin calls directly: these
// definitions take their place in this program and forward to the system's.
extern "C" {

void APIENTRY glGenTextures(GLsizei n, GLuint* textures) {
  // Resolved once, on the first call; the real call comes before recording because the names exist
  // only afterwards.
  static const auto real = soak::systemFunction<void(APIENTRY*)(GLsizei, GLuint*)>("glGenTextures");
  real(n, textures);
  soak::created(soak::GlObjectKind::Texture, n, textures);
}

void APIENTRY glDeleteTextures(GLsizei n, const GLuint* textures) {
  static const auto real = soak::systemFunction<void(APIENTRY*)(GLsizei, const GLuint*)>("glDeleteTextures");
  soak::deleted(soak::GlObjectKind::Texture, n, textures);
  real(n, textures);
}

}  // extern "C"
