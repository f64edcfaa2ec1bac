// A plugin written the way plugins built on the public FFGL SDK behave, so that
// `ffgl-host check` is proven to pass what the FFGL 2.x contract allows and to
// hold only its --strict bar against the rest:
//   - the instance id is a pointer to the plugin object, used without validation
//     (a call with a deleted instance reads freed memory);
//   - after a frame it hands back the default GL state (program, vertex array,
//     buffer, texture of unit 0 and the active unit at 0, the host framebuffer
//     bound to GL_FRAMEBUFFER), not the host's earlier values;
//   - it never touches blending, and draws from the state the host hands over;
//   - code 41 answers FF_FAIL, as SDKs before it did;
//   - its parameter name sits in a char[16] with no NUL, as older SDKs kept it.
// Built in five kinds:
//   (none)                 an effect with one input
//   SDK_STYLE_SOURCE       a source: no input, a picture from the host's time
//   SDK_STYLE_MIXER        a mixer of two inputs; its frame fails with fewer
//   SDK_STYLE_CYCLE_COUNTER  the same by the processor's cycle counter (rdtsc), a
//                          clock no host can drive, as it is read by no function
//   SDK_STYLE_WALL_CLOCK   an effect that animates by a clock of its own although
//                          it asks for the host's time
//   SDK_STYLE_BAD_SHADER   an effect whose shader the GL rejects (mix with a bool
//                          selector, not valid GLSL 4.10), so it cannot instantiate
//   SDK_STYLE_HANGS        an effect whose first frame never returns
//   SDK_STYLE_THROWS       an effect that lets an exception out of code 42, so the
//                          C++ runtime prints its complaint and aborts
#include <chrono>
#include <cstdint>
#if defined(SDK_STYLE_CYCLE_COUNTER)
#include <x86intrin.h>
#endif
#include <cstring>
#include <stdexcept>
#include <thread>

#include "ffgl/ffgl_abi.h"
#include "tests/check/plugin_answers.h"
#include "fx/gl/gl_procs.h"

namespace {

using namespace ffgl;
using namespace check_plugins;

#if defined(SDK_STYLE_SOURCE)
constexpr FFUInt32 kType = FF_SOURCE;
constexpr FFUInt32 kInputs = 0;
#elif defined(SDK_STYLE_MIXER)
constexpr FFUInt32 kType = FF_MIXER;
constexpr FFUInt32 kInputs = 2;
#else
constexpr FFUInt32 kType = FF_EFFECT;
constexpr FFUInt32 kInputs = 1;
#endif

const PluginInfoStruct kInfo = {2, 1, {'S', 'D', 'K', 'S'}, "SDK Style", kType};
const PluginExtendedInfoStruct kExtendedInfo = {1, 0, "Behaves like an SDK-built plugin", "ffgl-host check example",
                                                0, nullptr};

// Laid out as older SDKs keep a parameter: the name fills its 16 bytes, and the
// next field follows at once.
struct ParameterRecord {
  char name[16];
  FFUInt32 type;
};
const ParameterRecord kParameter = {{'B', 'r', 'i', 'g', 'h', 't', 'n', 'e', 's', 's', ' ', 'L', 'e', 'v', 'e', 'l'},
                                    FF_TYPE_STANDARD};

const char* const kVertexShader = R"(#version 410 core
out vec2 uv;
void main() {
  uv = vec2(gl_VertexID & 1, gl_VertexID >> 1) * 2.0;
  gl_Position = vec4(uv * 2.0 - 1.0, 0.0, 1.0);
})";

#if defined(SDK_STYLE_BAD_SHADER)
const char* const kFragmentShader = R"(#version 410 core
uniform sampler2D first;
uniform float brightness;
in vec2 uv;
out vec4 colour;
void main() {
  vec4 c = texture(first, uv);
  colour = mix(c, c * brightness, brightness > 0.5);
})";
#elif defined(SDK_STYLE_SOURCE)
const char* const kFragmentShader = R"(#version 410 core
uniform float brightness;
uniform float seconds;
in vec2 uv;
out vec4 colour;
void main() { colour = vec4(uv, fract(seconds * 0.25), 1.0) * brightness; })";
#elif defined(SDK_STYLE_MIXER)
const char* const kFragmentShader = R"(#version 410 core
uniform sampler2D first;
uniform sampler2D second;
uniform float brightness;
in vec2 uv;
out vec4 colour;
void main() { colour = mix(texture(first, uv), texture(second, uv), 0.5) * brightness; })";
#else
const char* const kFragmentShader = R"(#version 410 core
uniform sampler2D first;
uniform float brightness;
uniform float seconds;
in vec2 uv;
out vec4 colour;
void main() {
  vec4 c = texture(first, uv);
  colour = vec4(c.rgb * brightness * 0.5 + c.a * 0.5 * fract(seconds), c.a);
})";
#endif

struct Plugin {
  FFGLViewportStruct viewport = {};
  GLuint program = 0;
  GLuint vertexArray = 0;
  float brightness = 0.8f;
  double hostSeconds = 0.0;
  std::chrono::steady_clock::time_point made = std::chrono::steady_clock::now();
};

GLuint compile(GLenum type, const char* source) {
  const fx::GlProcs& gl = fx::glProcs;
  const GLuint shader = gl.glCreateShader(type);
  gl.glShaderSource(shader, 1, &source, nullptr);
  gl.glCompileShader(shader);
  GLint compiled = GL_FALSE;
  gl.glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
  if (compiled == GL_TRUE) return shader;
  gl.glDeleteShader(shader);
  return 0;
}

FFMixed instantiate(const FFGLViewportStruct* viewport) {
  if (fx::loadGlProcs() != 0) return mixedUInt(FF_FAIL);
  const fx::GlProcs& gl = fx::glProcs;
  auto* plugin = new Plugin;
  plugin->viewport = *viewport;
  const GLuint vertex = compile(GL_VERTEX_SHADER, kVertexShader);
  const GLuint fragment = compile(GL_FRAGMENT_SHADER, kFragmentShader);
  if (!vertex || !fragment) {
    if (vertex) gl.glDeleteShader(vertex);
    if (fragment) gl.glDeleteShader(fragment);
    delete plugin;
    return mixedUInt(FF_FAIL);
  }
  plugin->program = gl.glCreateProgram();
  gl.glAttachShader(plugin->program, vertex);
  gl.glAttachShader(plugin->program, fragment);
  gl.glLinkProgram(plugin->program);
  gl.glDeleteShader(vertex);
  gl.glDeleteShader(fragment);
  gl.glGenVertexArrays(1, &plugin->vertexArray);
  return mixedPointer(plugin);
}

float secondsOf(const Plugin& plugin) {
#if defined(SDK_STYLE_WALL_CLOCK)
  // Milliseconds of the wall clock: two runs never draw the same frames.
  const auto sinceMade = std::chrono::steady_clock::now() - plugin.made;
  return static_cast<float>(std::chrono::duration_cast<std::chrono::microseconds>(sinceMade).count() % 1000000) *
         1e-3f;
#elif defined(SDK_STYLE_CYCLE_COUNTER)
  static_cast<void>(plugin);
  return static_cast<float>(__rdtsc() % 1000000) * 1e-6f;
#else
  return static_cast<float>(plugin.hostSeconds);
#endif
}

FFResult processFrame(Plugin& plugin, const ProcessOpenGLStruct& frame) {
  if (frame.numInputTextures < kInputs) return FF_FAIL;
#if defined(SDK_STYLE_HANGS)
  for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
#endif
  const fx::GlProcs& gl = fx::glProcs;
  gl.glUseProgram(plugin.program);
  gl.glUniform1f(gl.glGetUniformLocation(plugin.program, "brightness"), plugin.brightness);
  gl.glUniform1f(gl.glGetUniformLocation(plugin.program, "seconds"), secondsOf(plugin));
  const char* const samplers[] = {"first", "second"};
  for (FFUInt32 i = 0; i < kInputs; ++i) {
    gl.glActiveTexture(GL_TEXTURE0 + i);
    glBindTexture(GL_TEXTURE_2D, frame.inputTextures[i]->Handle);
    gl.glUniform1i(gl.glGetUniformLocation(plugin.program, samplers[i]), static_cast<GLint>(i));
  }
  gl.glBindVertexArray(plugin.vertexArray);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  // Handed back as the SDK's scoped bindings leave it: at 0 and unit 0, whatever
  // the host had bound before.
  for (FFUInt32 i = kInputs; i-- > 0;) {
    gl.glActiveTexture(GL_TEXTURE0 + i);
    glBindTexture(GL_TEXTURE_2D, 0);
  }
  gl.glBindVertexArray(0);
  gl.glUseProgram(0);
  gl.glBindFramebuffer(GL_FRAMEBUFFER, frame.HostFBO);
  return FF_SUCCESS;
}

FFResult deinstantiate(Plugin* plugin) {
  fx::glProcs.glDeleteProgram(plugin->program);
  fx::glProcs.glDeleteVertexArrays(1, &plugin->vertexArray);
  delete plugin;
  return FF_SUCCESS;
}

FFMixed capability(FFUInt32 code) {
  switch (code) {
    case FF_CAP_SET_TIME: return mixedUInt(FF_TRUE);
    case FF_CAP_MINIMUM_INPUT_FRAMES:
    case FF_CAP_MAXIMUM_INPUT_FRAMES: return mixedUInt(kInputs);
    default: return mixedUInt(FF_FALSE);
  }
}

}  // namespace

FFGL_EXPORT FFMixed FFGL_CALL plugMain(FFUInt32 code, FFMixed input, FFInstanceID id) {
  // As SDK-built plugins do: the id is the object, taken on trust.
  auto* plugin = static_cast<Plugin*>(id);
  switch (code) {
    case FF_GET_INFO: return mixedPointer(&kInfo);
    case FF_INITIALISE_V2:
    case FF_DEINITIALISE: return mixedUInt(FF_SUCCESS);
    case FF_GET_EXTENDED_INFO: return mixedPointer(&kExtendedInfo);
    case FF_GET_PLUGIN_CAPS: return capability(input.UIntValue);
    case FF_GET_NUM_PARAMETERS: return mixedUInt(1);
    case FF_GET_PARAMETER_NAME: return mixedPointer(input.UIntValue == 0 ? kParameter.name : nullptr);
    case FF_GET_PARAMETER_TYPE: return mixedUInt(input.UIntValue == 0 ? kParameter.type : FF_FAIL);
    case FF_GET_PARAMETER_DEFAULT: return input.UIntValue == 0 ? mixedFloat(0.8f) : mixedUInt(FF_FAIL);
    case FF_INSTANTIATE_GL: return instantiate(static_cast<const FFGLViewportStruct*>(input.PointerValue));
    case FF_DEINSTANTIATE_GL: return mixedUInt(plugin ? deinstantiate(plugin) : FF_FAIL);
    case FF_PROCESS_OPENGL:
      if (!plugin) return mixedUInt(FF_FAIL);
      return mixedUInt(processFrame(*plugin, *static_cast<const ProcessOpenGLStruct*>(input.PointerValue)));
    case FF_SET_TIME:
      if (!plugin) return mixedUInt(FF_FAIL);
      plugin->hostSeconds = *static_cast<const double*>(input.PointerValue);
      return mixedUInt(FF_SUCCESS);
    case FF_SET_PARAMETER: {
      if (!plugin) return mixedUInt(FF_FAIL);
      const auto* change = static_cast<const SetParameterStruct*>(input.PointerValue);
      if (change->ParameterNumber != 0) return mixedUInt(FF_FAIL);
      std::memcpy(&plugin->brightness, &change->NewParameterValue.UIntValue, sizeof plugin->brightness);
      return mixedUInt(FF_SUCCESS);
    }
    case FF_GET_PARAMETER:
      if (!plugin || input.UIntValue != 0) return mixedUInt(FF_FAIL);
      return mixedFloat(plugin->brightness);
    case FF_RESIZE:
      if (!plugin) return mixedUInt(FF_FAIL);
      plugin->viewport = *static_cast<const FFGLViewportStruct*>(input.PointerValue);
      return mixedUInt(FF_SUCCESS);
    case FF_SET_BEATINFO:
    case FF_SET_HOSTINFO:
    case FF_CONNECT:
    case FF_DISCONNECT: return mixedUInt(plugin ? FF_SUCCESS : FF_FAIL);
#if defined(SDK_STYLE_THROWS)
    case FF_GET_THUMBNAIL: throw std::runtime_error("no thumbnail in this build");
#endif
    case FF_GET_PLUGIN_SHORT_NAME:
    case FF_GET_PARAMETER_ELEMENT_NAME:
    case FF_GET_FILE_PARAMETER_EXTENSION: return mixedPointer(nullptr);
    default: return mixedUInt(FF_FAIL);
  }
}
