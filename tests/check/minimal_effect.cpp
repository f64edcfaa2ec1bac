// The smallest FFGL 2.x effect `ffgl-host check` is proven on: it copies its
// input into the host's framebuffer with one blit and has two parameters that do
// nothing. Built three times: as it is (a module that passes every check), with
// MINIMAL_EFFECT_LEAKS_READ_FRAMEBUFFER (it forgets to put the host's read
// framebuffer back after the blit) and with MINIMAL_EFFECT_BAD_SHORT_NAME (code 33
// answers FF_FAIL, a pointer no host can read, when there is no instance), and
// with state left behind as real plugins leave it: MINIMAL_EFFECT_LEAKS_CLEAR_COLOUR
// (a clear colour set from a parameter and never put back) and
// MINIMAL_EFFECT_LEAKS_UPLOAD_STATE (a lookup cube map made on unit 3 at
// instantiation with byte-aligned rows, both left as they were set). Names and
// texts are bytes to a host: MINIMAL_EFFECT_LATIN1_NAMES names the plugin, its
// parameters and options in Latin-1, as a Windows plugin may, and
// MINIMAL_EFFECT_GARBAGE_RECORD answers an information record of garbage (an
// unknown type, a name of bytes that are no text in any encoding) and extended
// texts with no NUL where they should end. Two take the host's GL context away
// (Linux builds only, through EGL): MINIMAL_EFFECT_RELEASES_CONTEXT releases it
// after each frame, MINIMAL_EFFECT_OWN_CONTEXT makes a context of its own current
// when it is instantiated and leaves it so. Three answer what a host must not
// trust: MINIMAL_EFFECT_HUGE_PARAMETER_COUNT (code 4 answers 0x7FFFFFFF),
// MINIMAL_EFFECT_SHORT_NAME_TO_PAGE_END (code 33 answers a page of text with no
// NUL, an unreadable page after it) and MINIMAL_EFFECT_RANGE_ON_STACK (code 41
// answers a pointer to a local variable instead of filling the host's record).
// Two add parameters after the first two: MINIMAL_EFFECT_ABOUT_EVENT an "About"
// event that appends a line to the file CHECK_TEST_PRESS_LOG names each time it
// is pressed (as one that opens a web page would), MINIMAL_EFFECT_MANY_PARAMETERS
// 160 sliders with no range from code 41, as an older SDK's plugin has them.
// MINIMAL_EFFECT_SETS_INPUT_FILTER sets the host's input texture to nearest
// filtering in every frame and leaves it so, as plugins that sample it by texel do.
// MINIMAL_EFFECT_SETS_GERMAN_LOCALE sets the process's locale to de_DE.UTF-8 in
// code 34 (with the clear colour left changed, the checker has numbers to write).
// GL objects never deleted, each of one kind, the host state otherwise handed
// back: MINIMAL_EFFECT_LEAKS_OBJECTS=KIND makes 100 of them in every frame (KIND
// a GlKind below), MINIMAL_EFFECT_LEAKS_TEXTURE_PER_INSTANCE one
// texture at every instantiation.
// Thumbnails (code 42) a host cannot copy as told: MINIMAL_EFFECT_THUMBNAIL_OVERRUNS
// answers 2x2 and writes a third row past the buffer, MINIMAL_EFFECT_THUMBNAIL_SIZES_DISAGREE
// answers 4x4 to the size query and 8x8 with the picture.
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#if defined(MINIMAL_EFFECT_RELEASES_CONTEXT) || defined(MINIMAL_EFFECT_OWN_CONTEXT)
#include <EGL/egl.h>
#include <EGL/eglext.h>
#endif

#if defined(MINIMAL_EFFECT_SHORT_NAME_TO_PAGE_END)
#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/mman.h>
#include <unistd.h>
#endif
#endif

#include "ffgl/ffgl_abi.h"
#include "tests/check/plugin_answers.h"
#include "fx/gl/gl_procs.h"

namespace {

using namespace ffgl;
using namespace check_plugins;

struct Instance {
  // Where the output goes: the viewport of code 18 and code 23, as SDK-built
  // plugins keep it, not whatever glViewport the host's own drawing left.
  FFGLViewportStruct viewport = {};
  GLuint readFramebuffer = 0;
  float amount = 0.5f;
  float mode = 0.0f;
  GLuint cubeMap = 0;
};

constexpr FFUInt32 kParameterCount = 2;
#if defined(MINIMAL_EFFECT_LATIN1_NAMES)
const char* const kParameterNames[kParameterCount] = {"Quantit\351 Copi\351e", "Mani\350re"};
const char* const kModeNames[] = {"Copie", "Aussi Copi\351e", "\xc0 Nouveau"};
#else
const char* const kParameterNames[kParameterCount] = {"Amount Of Copying", "Mode"};
const char* const kModeNames[] = {"Copy", "Also Copy", "Copy Again"};
#endif
// The option values are the element indices while the range stays 0 to 1, as many
// SDK-built plugins publish it, and the first name is one character longer than
// some hosts copy: check states the one and warns of the other, and still passes.
constexpr FFUInt32 kModeCount = 3;

#if defined(MINIMAL_EFFECT_LATIN1_NAMES)
const PluginInfoStruct kInfo = {2, 1, {'M', 'N', 'F', 'L'}, "Caf\xe9 Cr\xe8me", FF_EFFECT};
const PluginExtendedInfoStruct kExtendedInfo = {1, 0, "Copie son entr\351e", "Module d'essai", 0, nullptr};
#elif defined(MINIMAL_EFFECT_GARBAGE_RECORD)
const PluginInfoStruct kInfo = {2,
                                1,
                                {'\x9a', '\x00', '\x1b', '\xff'},
                                {'\xe1', '\xd0', '\xa6', '\x9a', '\x7f', '\x80', '\xc0', '\xaf', '\xed', '\xa0', '\x80',
                                 '\x1b', '<', '&', '\xf8', '\xfe'},
                                2594600161u};
// The description has no NUL of its own: read as a host reads it, it runs on into
// the about text, which ends only at the NUL after it.
const char kGarbageTexts[] = {'\xef', '\xbf', '\xbe', '\x7f', '\x85', '\x01', '\xf4', '\x90', '\x80', '\x80', '\0'};
const char* const kGarbageDescription = kGarbageTexts;
const char* const kGarbageAbout = kGarbageTexts + 6;
const PluginExtendedInfoStruct kExtendedInfo = {1, 0, kGarbageDescription, kGarbageAbout, 0, nullptr};
#else
const PluginInfoStruct kInfo = {2, 1, {'M', 'N', 'F', 'X'}, "Minimal Effect", FF_EFFECT};
const PluginExtendedInfoStruct kExtendedInfo = {1, 0, "Copies its input", "Test module of ffgl-host check", 0,
                                                nullptr};
#endif

float floatOf(FFMixed value) {
  float result;
  std::memcpy(&result, &value.UIntValue, sizeof result);
  return result;
}

#if defined(MINIMAL_EFFECT_LEAKS_OBJECTS) || defined(MINIMAL_EFFECT_LEAKS_TEXTURE_PER_INSTANCE)
enum GlKind { Textures, Buffers, Framebuffers, Renderbuffers, Programs, Shaders, VertexArrays, Samplers, Queries };

template <typename Function>
Function glEntry(const char* name) {
  return reinterpret_cast<Function>(fx::resolveGlProc(name));
}

// `count` objects of `kind`, each bound once (a name only generated is no object
// yet), every binding put back to what the host had.
void leakObjects(GlKind kind, int count) {
  for (int i = 0; i < count; ++i) {
    GLuint name = 0;
    GLint bound = 0;
    switch (kind) {
      case Textures:
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_2D, name);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
        break;
      case Buffers:
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &bound);
        fx::glProcs.glGenBuffers(1, &name);
        fx::glProcs.glBindBuffer(GL_ARRAY_BUFFER, name);
        fx::glProcs.glBufferData(GL_ARRAY_BUFFER, 64, nullptr, GL_STATIC_DRAW);
        fx::glProcs.glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(bound));
        break;
      case Framebuffers:
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
        fx::glProcs.glGenFramebuffers(1, &name);
        fx::glProcs.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, name);
        fx::glProcs.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(bound));
        break;
      case Renderbuffers: {
        glGetIntegerv(GL_RENDERBUFFER_BINDING, &bound);
        glEntry<PFNGLGENRENDERBUFFERSPROC>("glGenRenderbuffers")(1, &name);
        const auto bind = glEntry<PFNGLBINDRENDERBUFFERPROC>("glBindRenderbuffer");
        bind(GL_RENDERBUFFER, name);
        glEntry<PFNGLRENDERBUFFERSTORAGEPROC>("glRenderbufferStorage")(GL_RENDERBUFFER, GL_RGBA8, 4, 4);
        bind(GL_RENDERBUFFER, static_cast<GLuint>(bound));
        break;
      }
      case Programs:
        fx::glProcs.glCreateProgram();
        break;
      case Shaders:
        fx::glProcs.glCreateShader(GL_VERTEX_SHADER);
        break;
      case VertexArrays:
        glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &bound);
        fx::glProcs.glGenVertexArrays(1, &name);
        fx::glProcs.glBindVertexArray(name);
        fx::glProcs.glBindVertexArray(static_cast<GLuint>(bound));
        break;
      case Samplers:
        fx::glProcs.glGenSamplers(1, &name);
        break;
      case Queries:
        glEntry<PFNGLGENQUERIESPROC>("glGenQueries")(1, &name);
        glEntry<PFNGLBEGINQUERYPROC>("glBeginQuery")(GL_SAMPLES_PASSED, name);
        glEntry<PFNGLENDQUERYPROC>("glEndQuery")(GL_SAMPLES_PASSED);
        break;
    }
  }
}
#endif

FFMixed instantiate(const FFGLViewportStruct* viewport) {
  if (!viewport || fx::loadGlProcs() != 0) return mixedUInt(FF_FAIL);
  Instance* instance = new (std::nothrow) Instance;
  if (!instance) return mixedUInt(FF_FAIL);
  instance->viewport = *viewport;
  fx::glProcs.glGenFramebuffers(1, &instance->readFramebuffer);
#if defined(MINIMAL_EFFECT_LEAKS_TEXTURE_PER_INSTANCE)
  leakObjects(Textures, 1);
#endif
#if defined(MINIMAL_EFFECT_LEAKS_UPLOAD_STATE)
  GLuint cubeMap = 0;
  glGenTextures(1, &cubeMap);
  fx::glProcs.glActiveTexture(GL_TEXTURE3);
  glBindTexture(GL_TEXTURE_CUBE_MAP, cubeMap);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  fx::glProcs.glActiveTexture(GL_TEXTURE0);
  instance->cubeMap = cubeMap;
#endif
#if defined(MINIMAL_EFFECT_OWN_CONTEXT)
  // A context sharing the host's objects, for work of its own, never switched back.
  const EGLint attributes[] = {
      EGL_CONTEXT_MAJOR_VERSION,           4,       EGL_CONTEXT_MINOR_VERSION, 1, EGL_CONTEXT_OPENGL_PROFILE_MASK,
      EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
  const EGLDisplay display = eglGetCurrentDisplay();
  const EGLContext own = eglCreateContext(display, EGL_NO_CONFIG_KHR, eglGetCurrentContext(), attributes);
  eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, own);
#endif
  return mixedPointer(instance);
}

FFResult processFrame(const Instance& instance, const ProcessOpenGLStruct* frame) {
  if (!frame || frame->numInputTextures < 1 || !frame->inputTextures || !frame->inputTextures[0]) return FF_FAIL;
  const FFGLTextureStruct& input = *frame->inputTextures[0];
  const FFGLViewportStruct& viewport = instance.viewport;
#if defined(MINIMAL_EFFECT_LEAKS_OBJECTS)
  leakObjects(MINIMAL_EFFECT_LEAKS_OBJECTS, 100);
#endif
  GLint hostReadFramebuffer = 0, hostDrawFramebuffer = 0;
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &hostReadFramebuffer);
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &hostDrawFramebuffer);
  // A blit is cut by the scissor test and dropped under rasterizer discard.
  const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
  const GLboolean discard = glIsEnabled(GL_RASTERIZER_DISCARD);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_RASTERIZER_DISCARD);

  const fx::GlProcs& gl = fx::glProcs;
  // The output is the framebuffer the host names, whatever its own drawing left bound.
  gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, frame->HostFBO);
  gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, instance.readFramebuffer);
  gl.glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, input.Handle, 0);
  const GLint x = static_cast<GLint>(viewport.x), y = static_cast<GLint>(viewport.y);
  gl.glBlitFramebuffer(0, 0, static_cast<GLint>(input.Width), static_cast<GLint>(input.Height), x, y,
                       x + static_cast<GLint>(viewport.width), y + static_cast<GLint>(viewport.height),
                       GL_COLOR_BUFFER_BIT, GL_NEAREST);
  gl.glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);

  gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(hostDrawFramebuffer));
#if !defined(MINIMAL_EFFECT_LEAKS_READ_FRAMEBUFFER)
  gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(hostReadFramebuffer));
#endif
#if defined(MINIMAL_EFFECT_LEAKS_SCISSOR_TEST)
  (void)scissor;
#else
  if (scissor) glEnable(GL_SCISSOR_TEST);
#endif
  if (discard) glEnable(GL_RASTERIZER_DISCARD);
#if defined(MINIMAL_EFFECT_LEAKS_CLEAR_COLOUR)
  glClearColor(instance.amount, 0.25f, 0.0f, 1.0f);
#endif
#if defined(MINIMAL_EFFECT_SETS_INPUT_FILTER)
  GLint boundTexture = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &boundTexture);
  glBindTexture(GL_TEXTURE_2D, input.Handle);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(boundTexture));
#endif
#if defined(MINIMAL_EFFECT_RELEASES_CONTEXT)
  eglMakeCurrent(eglGetCurrentDisplay(), EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
#endif
  // FFGL's convention: a frame ends with blending off at its defaults.
  glDisable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ZERO);
  gl.glBlendEquation(GL_FUNC_ADD);
  return FF_SUCCESS;
}

#if defined(MINIMAL_EFFECT_SHORT_NAME_TO_PAGE_END)
// A page of 'A' with no NUL, and after it a page no one may read.
const char* textToPageEnd() {
#if defined(_WIN32)
  SYSTEM_INFO system;
  GetSystemInfo(&system);
  const std::size_t page = system.dwPageSize;
  auto* pages = static_cast<char*>(VirtualAlloc(nullptr, 2 * page, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
  if (!pages) return nullptr;
  DWORD old = 0;
  VirtualProtect(pages + page, page, PAGE_NOACCESS, &old);
#else
  const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  void* mapped = mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) return nullptr;
  auto* pages = static_cast<char*>(mapped);
  mprotect(pages + page, page, PROT_NONE);
#endif
  std::memset(pages, 'A', page);
  return pages;
}
#endif

#if defined(MINIMAL_EFFECT_RANGE_ON_STACK)
// The range in a record of its own, handed back by address once the call is over.
__attribute__((noinline)) FFMixed rangeOnStack() {
  volatile RangeStruct range = {0.0f, 1.0f};
  FFMixed answer{};
  answer.PointerValue = const_cast<RangeStruct*>(&range);
  return answer;
}
#endif

#if defined(MINIMAL_EFFECT_ABOUT_EVENT)
constexpr FFUInt32 kExtraParameters = 1;
constexpr FFUInt32 kExtraType = FF_TYPE_EVENT;
#elif defined(MINIMAL_EFFECT_MANY_PARAMETERS)
constexpr FFUInt32 kExtraParameters = 160;
constexpr FFUInt32 kExtraType = FF_TYPE_STANDARD;
#else
constexpr FFUInt32 kExtraParameters = 0;
constexpr FFUInt32 kExtraType = FF_TYPE_STANDARD;
#endif
constexpr FFUInt32 kAllParameters = kParameterCount + kExtraParameters;

bool isExtra(FFUInt32 index) { return index >= kParameterCount && index < kAllParameters; }

const char* extraName(FFUInt32 index) {
  static char names[kExtraParameters + 1][24] = {};
  char* name = names[index - kParameterCount];
  if (kExtraType == FF_TYPE_EVENT) return "About";
  if (name[0] == '\0') std::snprintf(name, sizeof names[0], "Slider %u", index - kParameterCount + 1);
  return name;
}

// A press of the event (the value 1) is noted where the test can count it.
void notePress(float value) {
  const char* log = std::getenv("CHECK_TEST_PRESS_LOG");
  if (value < 0.5f || !log) return;
  if (std::FILE* file = std::fopen(log, "a")) {
    std::fputs("pressed\n", file);
    std::fclose(file);
  }
}

FFMixed extraQuery(FFUInt32 code, FFUInt32 index) {
  switch (code) {
    case FF_GET_PARAMETER_NAME:
      return mixedPointer(extraName(index));
    case FF_GET_PARAMETER_TYPE:
      return mixedUInt(kExtraType);
    case FF_GET_PARAMETER_DEFAULT:
    case FF_GET_PARAMETER:
      return mixedFloat(0.0f);
    case FF_GET_NUM_PARAMETER_ELEMENTS:
      return mixedUInt(0);
    default:
      return mixedUInt(FF_FAIL);
  }
}

FFMixed parameterQuery(FFUInt32 code, FFUInt32 index) {
  if (isExtra(index)) return extraQuery(code, index);
  if (index >= kParameterCount) return code == FF_GET_PARAMETER_NAME ? mixedPointer(nullptr) : mixedUInt(FF_FAIL);
  switch (code) {
    case FF_GET_PARAMETER_NAME: return mixedPointer(kParameterNames[index]);
    case FF_GET_PARAMETER_TYPE: return mixedUInt(index == 0 ? FF_TYPE_STANDARD : FF_TYPE_OPTION);
    case FF_GET_PARAMETER_DEFAULT: return mixedFloat(index == 0 ? 0.5f : 0.0f);
    case FF_GET_NUM_PARAMETER_ELEMENTS: return mixedUInt(index == 1 ? kModeCount : 0);
    default: return mixedUInt(FF_FAIL);
  }
}

// Identifiers are looked up in the module's own table, so a stale or foreign one
// is refused rather than read through.
constexpr int kMaximumInstances = 8;
Instance* liveInstances[kMaximumInstances] = {};

Instance* instanceOf(FFInstanceID id) {
  for (Instance* instance : liveInstances) {
    if (id && instance == id) return instance;
  }
  return nullptr;
}

FFMixed addInstance(const FFGLViewportStruct* viewport) {
  for (Instance*& slot : liveInstances) {
    if (slot) continue;
    const FFMixed result = instantiate(viewport);
    if (result.UIntValue != FF_FAIL) slot = static_cast<Instance*>(result.PointerValue);
    return result;
  }
  return mixedUInt(FF_FAIL);
}

FFResult removeInstance(Instance* instance) {
  if (!instance) return FF_FAIL;
  for (Instance*& slot : liveInstances) {
    if (slot == instance) slot = nullptr;
  }
  fx::glProcs.glDeleteFramebuffers(1, &instance->readFramebuffer);
  glDeleteTextures(1, &instance->cubeMap);
  delete instance;
  return FF_SUCCESS;
}

}  // namespace

FFGL_EXPORT FFMixed FFGL_CALL plugMain(FFUInt32 code, FFMixed input, FFInstanceID id) {
  Instance* instance = instanceOf(id);
  switch (code) {
    case FF_GET_INFO: return mixedPointer(&kInfo);
    case FF_INITIALISE_V2:
#if defined(MINIMAL_EFFECT_SETS_GERMAN_LOCALE)
      std::setlocale(LC_ALL, "de_DE.UTF-8");
#endif
      return mixedUInt(FF_SUCCESS);
    case FF_DEINITIALISE: return mixedUInt(FF_SUCCESS);
    case FF_GET_EXTENDED_INFO: return mixedPointer(&kExtendedInfo);
    case FF_GET_PLUGIN_CAPS:
      return mixedUInt(input.UIntValue == FF_CAP_MINIMUM_INPUT_FRAMES || input.UIntValue == FF_CAP_MAXIMUM_INPUT_FRAMES
                            ? 1
                            : FF_FALSE);
    case FF_GET_PLUGIN_SHORT_NAME:
#if defined(MINIMAL_EFFECT_SHORT_NAME_TO_PAGE_END)
      return mixedPointer(textToPageEnd());
#endif
#if defined(MINIMAL_EFFECT_BAD_SHORT_NAME)
      if (!instance) return mixedUInt(FF_FAIL);
#endif
      return mixedPointer(nullptr);
    case FF_GET_FILE_PARAMETER_EXTENSION: return mixedPointer(nullptr);
#if defined(MINIMAL_EFFECT_HUGE_PARAMETER_COUNT)
    case FF_GET_NUM_PARAMETERS:
      return mixedUInt(0x7FFFFFFF);
#else
    case FF_GET_NUM_PARAMETERS:
      return mixedUInt(kAllParameters);
#endif
    case FF_GET_PARAMETER_NAME:
    case FF_GET_PARAMETER_TYPE:
    case FF_GET_PARAMETER_DEFAULT:
    case FF_GET_NUM_PARAMETER_ELEMENTS: return parameterQuery(code, input.UIntValue);
    case FF_GET_PARAMETER_ELEMENT_NAME:
    case FF_GET_PARAMETER_ELEMENT_VALUE: {
      const auto* query = static_cast<const GetParameterElementNameStruct*>(input.PointerValue);
      if (!query || query->ParameterNumber != 1 || query->ElementNumber >= kModeCount) {
        return code == FF_GET_PARAMETER_ELEMENT_NAME ? mixedPointer(nullptr) : mixedUInt(FF_FAIL);
      }
      return code == FF_GET_PARAMETER_ELEMENT_NAME ? mixedPointer(kModeNames[query->ElementNumber])
                                                   : mixedFloat(static_cast<float>(query->ElementNumber));
    }
    case FF_GET_RANGE: {
#if defined(MINIMAL_EFFECT_RANGE_ON_STACK)
      return rangeOnStack();
#endif
      auto* query = static_cast<GetRangeStruct*>(input.PointerValue);
      if (!query || query->parameterNumber >= kAllParameters) return mixedUInt(FF_FAIL);
      if (isExtra(query->parameterNumber) && kExtraType == FF_TYPE_STANDARD) return mixedUInt(FF_FAIL);
      query->range = {0.0f, 1.0f};
      return mixedUInt(FF_SUCCESS);
    }
#if defined(MINIMAL_EFFECT_THUMBNAIL_OVERRUNS) || defined(MINIMAL_EFFECT_THUMBNAIL_SIZES_DISAGREE)
    case FF_GET_THUMBNAIL: {
      auto* query = static_cast<GetThumbnailStruct*>(input.PointerValue);
      if (!query) return mixedUInt(FF_FAIL);
#if defined(MINIMAL_EFFECT_THUMBNAIL_OVERRUNS)
      constexpr FFUInt32 kSide = 2, kRowsWritten = 3;
      const FFUInt32 pictureSide = kSide;
#else
      constexpr FFUInt32 kSide = 4, kRowsWritten = 4;
      const FFUInt32 pictureSide = query->rgbaPixelBuffer ? 8 : kSide;
#endif
      query->width = query->height = pictureSide;
      if (query->rgbaPixelBuffer) std::memset(query->rgbaPixelBuffer, 0x40, std::size_t{kSide} * kRowsWritten * 4);
      return mixedUInt(FF_SUCCESS);
    }
#endif
#if defined(MINIMAL_EFFECT_CRASHES_ON_THUMBNAIL)
    case FF_GET_THUMBNAIL: {
      // Writes its one-pixel thumbnail without looking at whether the host asked
      // only for the size (a null buffer).
      auto* query = static_cast<GetThumbnailStruct*>(input.PointerValue);
      query->width = query->height = 1;
      *static_cast<volatile std::uint32_t*>(query->rgbaPixelBuffer) = 0xffffffffu;
      return mixedUInt(FF_SUCCESS);
    }
#endif
    case FF_INSTANTIATE_GL: return addInstance(static_cast<const FFGLViewportStruct*>(input.PointerValue));
    case FF_DEINSTANTIATE_GL: return mixedUInt(removeInstance(instance));
    case FF_PROCESS_OPENGL:
      if (!instance) return mixedUInt(FF_FAIL);
      return mixedUInt(processFrame(*instance, static_cast<const ProcessOpenGLStruct*>(input.PointerValue)));
    case FF_SET_PARAMETER: {
      const auto* change = static_cast<const SetParameterStruct*>(input.PointerValue);
      if (instance && change && isExtra(change->ParameterNumber)) {
        if (kExtraType == FF_TYPE_EVENT) notePress(floatOf(change->NewParameterValue));
        return mixedUInt(FF_SUCCESS);
      }
      if (!instance || !change || change->ParameterNumber >= kParameterCount) return mixedUInt(FF_FAIL);
      (change->ParameterNumber == 0 ? instance->amount : instance->mode) = floatOf(change->NewParameterValue);
      return mixedUInt(FF_SUCCESS);
    }
    case FF_GET_PARAMETER:
      if (instance && isExtra(input.UIntValue)) return extraQuery(code, input.UIntValue);
      if (!instance || input.UIntValue >= kParameterCount) return mixedUInt(FF_FAIL);
      return mixedFloat(input.UIntValue == 0 ? instance->amount : instance->mode);
    case FF_RESIZE: {
      const auto* viewport = static_cast<const FFGLViewportStruct*>(input.PointerValue);
      if (!instance || !viewport) return mixedUInt(FF_FAIL);
      instance->viewport = *viewport;
      return mixedUInt(FF_SUCCESS);
    }
    case FF_SET_BEATINFO: return mixedUInt(instance ? FF_SUCCESS : FF_FAIL);
    default: return mixedUInt(FF_FAIL);
  }
}
