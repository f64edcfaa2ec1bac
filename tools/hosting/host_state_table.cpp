#include "tools/hosting/host_state_table.h"

#include <cstring>
#include <string>
#include <utility>

#include "fx/gl/gl_procs.h"

namespace hosting {

namespace {

using Kind = GlStateEntry::Kind;

constexpr int kUnits = 8;
constexpr int kClipDistances = 8;

GLint bitsOf(float value) {
  GLint bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

float floatOf(GLint bits) {
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

GLint integer(GLenum name) {
  GLint value = 0;
  glGetIntegerv(name, &value);
  return value;
}

StateValue integers(GLenum name, int count) {
  GLint values[4] = {};
  glGetIntegerv(name, values);
  return StateValue(values, values + count);
}

StateValue floats(GLenum name, int count) {
  GLfloat values[4] = {};
  glGetFloatv(name, values);
  StateValue result;
  for (int i = 0; i < count; ++i) result.push_back(bitsOf(values[i]));
  return result;
}

void setEnabled(GLenum capability, bool on) {
  if (on) {
    glEnable(capability);
  } else {
    glDisable(capability);
  }
}

GLboolean boolean(GLint value) { return value ? GL_TRUE : GL_FALSE; }

class TableBuilder {
 public:
  explicit TableBuilder(std::vector<HostStateItem>& items) : items_(items) {}

  HostStateItem& add(std::string name, Kind kind, std::vector<StateValue> choices,
                     std::function<void(const StateValue&)> apply, std::function<StateValue()> read) {
    HostStateItem item;
    item.name = std::move(name);
    item.kind = kind;
    item.choices = std::move(choices);
    item.apply = std::move(apply);
    item.read = std::move(read);
    items_.push_back(std::move(item));
    return items_.back();
  }

  HostStateItem& capability(const std::string& name, GLenum capability, bool onByDefault) {
    return add(name, Kind::Boolean, {{onByDefault ? 1 : 0}, {onByDefault ? 0 : 1}},
        [capability](const StateValue& v) { setEnabled(capability, v[0] != 0); },
        [capability] { return StateValue{glIsEnabled(capability) ? 1 : 0}; });
  }

  void integerState(const std::string& name, Kind kind, GLenum query, int count, std::vector<StateValue> choices,
                    std::function<void(const StateValue&)> apply) {
    add(name, kind, std::move(choices), std::move(apply), [query, count] { return integers(query, count); });
  }

  void pixelStore(const std::string& name, GLenum parameter, std::vector<GLint> values) {
    std::vector<StateValue> choices;
    for (GLint value : values) choices.push_back({value});
    integerState(name, Kind::Integer, parameter, 1, std::move(choices),
                 [parameter](const StateValue& v) { glPixelStorei(parameter, v[0]); });
  }

 private:
  std::vector<HostStateItem>& items_;
};

// Runs `body` with `texture` bound on unit 0, then puts unit 0 and the active unit back.
template <typename Body>
auto withInputBound(GLuint texture, Body body) {
  const GLint unit = integer(GL_ACTIVE_TEXTURE);
  fx::glProcs.glActiveTexture(GL_TEXTURE0);
  const GLint bound = integer(GL_TEXTURE_BINDING_2D);
  glBindTexture(GL_TEXTURE_2D, texture);
  auto result = body();
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
  fx::glProcs.glActiveTexture(static_cast<GLenum>(unit));
  return result;
}

void inputTextureItems(TableBuilder& table, const HostStateScene& scene) {
  const GLuint input = scene.inputTexture();
  auto parameterItem = [&](const std::string& name, GLenum parameter, int count, std::vector<StateValue> choices,
                           ItemRole role) {
    HostStateItem& item = table.add(
        name, Kind::Enum, std::move(choices),
        [input, parameter](const StateValue& v) {
          fx::glProcs.glActiveTexture(GL_TEXTURE0);
          glBindTexture(GL_TEXTURE_2D, input);
          glTexParameteriv(GL_TEXTURE_2D, parameter, v.data());
        },
        [input, parameter, count] {
          return withInputBound(input, [&] {
            GLint values[4] = {};
            glGetTexParameteriv(GL_TEXTURE_2D, parameter, values);
            return StateValue(values, values + count);
          });
        });
    item.role = role;
  };
  parameterItem("input texture min filter", GL_TEXTURE_MIN_FILTER, 1,
                {{GL_LINEAR}, {GL_NEAREST}, {GL_NEAREST_MIPMAP_NEAREST}, {GL_LINEAR_MIPMAP_NEAREST},
                 {GL_NEAREST_MIPMAP_LINEAR}, {GL_LINEAR_MIPMAP_LINEAR}},
                ItemRole::Restored);
  parameterItem("input texture mag filter", GL_TEXTURE_MAG_FILTER, 1, {{GL_LINEAR}, {GL_NEAREST}},
                ItemRole::Restored);
  const std::vector<StateValue> wraps = {{GL_CLAMP_TO_EDGE}, {GL_REPEAT}, {GL_MIRRORED_REPEAT}, {GL_CLAMP_TO_BORDER}};
  parameterItem("input texture wrap s", GL_TEXTURE_WRAP_S, 1, wraps, ItemRole::Restored);
  parameterItem("input texture wrap t", GL_TEXTURE_WRAP_T, 1, wraps, ItemRole::Restored);
  parameterItem("input texture swizzle", GL_TEXTURE_SWIZZLE_RGBA, 4,
                {{GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA},
                 {GL_BLUE, GL_GREEN, GL_RED, GL_ALPHA},
                 {GL_RED, GL_GREEN, GL_BLUE, GL_ONE}},
                ItemRole::HostDefined);
  // Base and max level as one item, so that no choice passes through an invalid pair.
  HostStateItem& levels = table.add(
      "input texture base and max level", Kind::Integer, {{0, 1000}, {0, 0}, {1, 1000}},
      [input](const StateValue& v) {
        fx::glProcs.glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, input);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, v[0]);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, v[1]);
      },
      [input] {
        return withInputBound(input, [] {
          GLint base = 0, max = 0;
          glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, &base);
          glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, &max);
          return StateValue{base, max};
        });
      });
  levels.role = ItemRole::HostDefined;
}

void outputFramebufferItems(TableBuilder& table, const HostStateScene& scene) {
  const GLuint framebuffer = scene.hostFramebuffer();
  HostStateItem& drawBuffers = table.add(
      "host framebuffer draw buffers", Kind::Enum,
      {{GL_COLOR_ATTACHMENT0, GL_NONE}, {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1}, {GL_COLOR_ATTACHMENT1, GL_NONE}},
      [framebuffer](const StateValue& v) {
        const GLenum buffers[2] = {static_cast<GLenum>(v[0]), static_cast<GLenum>(v[1])};
        fx::glProcs.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
        fx::glProcs.glDrawBuffers(2, buffers);
      },
      [framebuffer] {
        const GLint bound = integer(GL_DRAW_FRAMEBUFFER_BINDING);
        fx::glProcs.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
        const StateValue value{integer(GL_DRAW_BUFFER0), integer(GL_DRAW_BUFFER1)};
        fx::glProcs.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(bound));
        return value;
      });
  drawBuffers.role = ItemRole::HostDefined;
  HostStateItem& readBuffer = table.add(
      "host framebuffer read buffer", Kind::Enum, {{GL_COLOR_ATTACHMENT0}, {GL_COLOR_ATTACHMENT1}, {GL_NONE}},
      [framebuffer](const StateValue& v) {
        fx::glProcs.glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
        glReadBuffer(static_cast<GLenum>(v[0]));
      },
      [framebuffer] {
        const GLint bound = integer(GL_READ_FRAMEBUFFER_BINDING);
        fx::glProcs.glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
        const StateValue value{integer(GL_READ_BUFFER)};
        fx::glProcs.glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(bound));
        return value;
      });
  readBuffer.role = ItemRole::HostDefined;
}

void textureUnitItems(TableBuilder& table, const HostStateScene& scene) {
  const GLint input = static_cast<GLint>(scene.inputTexture());
  for (int unit = 0; unit < kUnits; ++unit) {
    const GLenum unitEnum = GL_TEXTURE0 + static_cast<GLenum>(unit);
    const struct {
      const char* kind;
      GLenum target;
      GLenum binding;
      std::vector<StateValue> choices;
    } targets[] = {
        {"2D", GL_TEXTURE_2D, GL_TEXTURE_BINDING_2D, {{0}, {static_cast<GLint>(scene.spareTexture2D())}, {input}}},
        {"2D-array", GL_TEXTURE_2D_ARRAY, GL_TEXTURE_BINDING_2D_ARRAY,
         {{0}, {static_cast<GLint>(scene.spareTextureArray())}}},
        {"rectangle", GL_TEXTURE_RECTANGLE, GL_TEXTURE_BINDING_RECTANGLE,
         {{0}, {static_cast<GLint>(scene.spareTextureRectangle())}}},
    };
    for (const auto& t : targets) {
      const GLenum target = t.target;
      const GLenum binding = t.binding;
      table.add(
          std::string(t.kind) + " texture on unit " + std::to_string(unit), Kind::Integer, t.choices,
          [unitEnum, target](const StateValue& v) {
            fx::glProcs.glActiveTexture(unitEnum);
            glBindTexture(target, static_cast<GLuint>(v[0]));
          },
          [unitEnum, binding] {
            const GLint active = integer(GL_ACTIVE_TEXTURE);
            fx::glProcs.glActiveTexture(unitEnum);
            const StateValue value{integer(binding)};
            fx::glProcs.glActiveTexture(static_cast<GLenum>(active));
            return value;
          });
    }
    table.add(
        "sampler on unit " + std::to_string(unit), Kind::Integer,
        {{0}, {static_cast<GLint>(scene.nearestSampler())}, {static_cast<GLint>(scene.mipmapSampler())}},
        [unit](const StateValue& v) { fx::glProcs.glBindSampler(static_cast<GLuint>(unit), static_cast<GLuint>(v[0])); },
        [unitEnum] {
          const GLint active = integer(GL_ACTIVE_TEXTURE);
          fx::glProcs.glActiveTexture(unitEnum);
          const StateValue value{integer(GL_SAMPLER_BINDING)};
          fx::glProcs.glActiveTexture(static_cast<GLenum>(active));
          return value;
        });
  }
  std::vector<StateValue> units;
  for (int unit = 0; unit < kUnits; ++unit) units.push_back({GL_TEXTURE0 + unit});
  table.integerState("active texture unit", Kind::Integer, GL_ACTIVE_TEXTURE, 1, units,
                     [](const StateValue& v) { fx::glProcs.glActiveTexture(static_cast<GLenum>(v[0])); });
}

void bindingItems(TableBuilder& table, const HostStateScene& scene) {
  table.integerState("current program", Kind::Integer, GL_CURRENT_PROGRAM, 1,
                     {{0}, {static_cast<GLint>(scene.program())}},
                     [](const StateValue& v) { fx::glProcs.glUseProgram(static_cast<GLuint>(v[0])); });
  table.integerState("vertex array", Kind::Integer, GL_VERTEX_ARRAY_BINDING, 1,
                     {{0}, {static_cast<GLint>(scene.vertexArray())}},
                     [](const StateValue& v) { fx::glProcs.glBindVertexArray(static_cast<GLuint>(v[0])); });
  const struct {
    const char* name;
    GLenum target;
    GLenum binding;
    GLuint buffer;
  } buffers[] = {
      {"array buffer", GL_ARRAY_BUFFER, GL_ARRAY_BUFFER_BINDING, scene.arrayBuffer()},
      {"pixel unpack buffer", GL_PIXEL_UNPACK_BUFFER, GL_PIXEL_UNPACK_BUFFER_BINDING, scene.unpackBuffer()},
      {"pixel pack buffer", GL_PIXEL_PACK_BUFFER, GL_PIXEL_PACK_BUFFER_BINDING, scene.packBuffer()},
  };
  for (const auto& b : buffers) {
    const GLenum target = b.target;
    table.integerState(b.name, Kind::Integer, b.binding, 1, {{0}, {static_cast<GLint>(b.buffer)}},
                       [target](const StateValue& v) { fx::glProcs.glBindBuffer(target, static_cast<GLuint>(v[0])); });
  }
}

void pixelStoreItems(TableBuilder& table) {
  const struct {
    const char* direction;
    GLenum alignment, rowLength, imageHeight, skipPixels, skipRows, skipImages, swapBytes, lsbFirst;
  } directions[] = {
      {"unpack", GL_UNPACK_ALIGNMENT, GL_UNPACK_ROW_LENGTH, GL_UNPACK_IMAGE_HEIGHT, GL_UNPACK_SKIP_PIXELS,
       GL_UNPACK_SKIP_ROWS, GL_UNPACK_SKIP_IMAGES, GL_UNPACK_SWAP_BYTES, GL_UNPACK_LSB_FIRST},
      {"pack", GL_PACK_ALIGNMENT, GL_PACK_ROW_LENGTH, GL_PACK_IMAGE_HEIGHT, GL_PACK_SKIP_PIXELS, GL_PACK_SKIP_ROWS,
       GL_PACK_SKIP_IMAGES, GL_PACK_SWAP_BYTES, GL_PACK_LSB_FIRST},
  };
  for (const auto& d : directions) {
    const std::string prefix = std::string(d.direction) + " ";
    table.pixelStore(prefix + "alignment", d.alignment, {4, 1, 2, 8});
    table.pixelStore(prefix + "row length", d.rowLength, {0, 7, 100});
    table.pixelStore(prefix + "image height", d.imageHeight, {0, 5});
    table.pixelStore(prefix + "skip pixels", d.skipPixels, {0, 3});
    table.pixelStore(prefix + "skip rows", d.skipRows, {0, 2});
    table.pixelStore(prefix + "skip images", d.skipImages, {0, 1});
    table.pixelStore(prefix + "swap bytes", d.swapBytes, {0, 1});
    table.pixelStore(prefix + "LSB first", d.lsbFirst, {0, 1});
  }
}

void rasterItems(TableBuilder& table, const HostStateScene& scene) {
  const GLint w = static_cast<GLint>(scene.width());
  const GLint h = static_cast<GLint>(scene.height());
  table.integerState("viewport", Kind::Integer, GL_VIEWPORT, 4, {{0, 0, w, h}, {0, 0, w / 2, h / 2}, {3, 5, w, h}},
                     [](const StateValue& v) { glViewport(v[0], v[1], v[2], v[3]); });
  table.integerState("scissor box", Kind::Integer, GL_SCISSOR_BOX, 4, {{0, 0, w, h}, {4, 3, w / 3, h / 2}, {0, 0, 1, 1}},
                     [](const StateValue& v) { glScissor(v[0], v[1], v[2], v[3]); });
  table.capability("scissor test", GL_SCISSOR_TEST, false);

  table.capability("depth test", GL_DEPTH_TEST, false);
  table.integerState("depth func", Kind::Enum, GL_DEPTH_FUNC, 1, {{GL_LESS}, {GL_NEVER}, {GL_GREATER}, {GL_ALWAYS}},
                     [](const StateValue& v) { glDepthFunc(static_cast<GLenum>(v[0])); });
  table.add("depth mask", Kind::Boolean, {{1}, {0}}, [](const StateValue& v) { glDepthMask(boolean(v[0])); },
            [] {
              GLboolean mask = GL_FALSE;
              glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
              return StateValue{mask ? 1 : 0};
            });

  table.capability("stencil test", GL_STENCIL_TEST, false);
  table.add("stencil func (func, ref, mask)", Kind::Integer,
            {{GL_ALWAYS, 0, 255}, {GL_NEVER, 1, 255}, {GL_EQUAL, 3, 15}},
            [](const StateValue& v) { glStencilFunc(static_cast<GLenum>(v[0]), v[1], static_cast<GLuint>(v[2])); },
            [] { return StateValue{integer(GL_STENCIL_FUNC), integer(GL_STENCIL_REF), integer(GL_STENCIL_VALUE_MASK) & 255}; });
  table.add("stencil op (fail, depth fail, pass)", Kind::Enum,
            {{GL_KEEP, GL_KEEP, GL_KEEP}, {GL_ZERO, GL_REPLACE, GL_INVERT}, {GL_INCR, GL_KEEP, GL_REPLACE}},
            [](const StateValue& v) {
              glStencilOp(static_cast<GLenum>(v[0]), static_cast<GLenum>(v[1]), static_cast<GLenum>(v[2]));
            },
            [] {
              return StateValue{integer(GL_STENCIL_FAIL), integer(GL_STENCIL_PASS_DEPTH_FAIL),
                                integer(GL_STENCIL_PASS_DEPTH_PASS)};
            });
  table.add("stencil write mask", Kind::Integer, {{255}, {0}, {15}},
            [](const StateValue& v) { glStencilMask(static_cast<GLuint>(v[0])); },
            [] { return StateValue{integer(GL_STENCIL_WRITEMASK) & 255}; });

  table.capability("cull face", GL_CULL_FACE, false);
  table.integerState("cull face mode", Kind::Enum, GL_CULL_FACE_MODE, 1, {{GL_BACK}, {GL_FRONT}, {GL_FRONT_AND_BACK}},
                     [](const StateValue& v) { glCullFace(static_cast<GLenum>(v[0])); });
  table.integerState("front face", Kind::Enum, GL_FRONT_FACE, 1, {{GL_CCW}, {GL_CW}},
                     [](const StateValue& v) { glFrontFace(static_cast<GLenum>(v[0])); });
  table.add("colour mask", Kind::Boolean, {{1, 1, 1, 1}, {0, 1, 1, 0}, {0, 0, 0, 0}, {1, 1, 1, 0}},
            [](const StateValue& v) { glColorMask(boolean(v[0]), boolean(v[1]), boolean(v[2]), boolean(v[3])); },
            [] {
              GLboolean mask[4] = {};
              glGetBooleanv(GL_COLOR_WRITEMASK, mask);
              return StateValue{mask[0], mask[1], mask[2], mask[3]};
            });

  // Blending: a frame may end with it as the host had it or off at FFGL's defaults.
  table.capability("blend", GL_BLEND, false).afterFrame = StateValue{0};
  table
      .add("blend func (src rgb, dst rgb, src alpha, dst alpha)", Kind::Enum,
           {{GL_ONE, GL_ZERO, GL_ONE, GL_ZERO},
            {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE},
            {GL_CONSTANT_COLOR, GL_DST_COLOR, GL_ZERO, GL_ONE_MINUS_SRC_ALPHA}},
           [](const StateValue& v) {
             fx::glProcs.glBlendFuncSeparate(static_cast<GLenum>(v[0]), static_cast<GLenum>(v[1]),
                                             static_cast<GLenum>(v[2]), static_cast<GLenum>(v[3]));
           },
           [] {
             return StateValue{integer(GL_BLEND_SRC_RGB), integer(GL_BLEND_DST_RGB), integer(GL_BLEND_SRC_ALPHA),
                               integer(GL_BLEND_DST_ALPHA)};
           })
      .afterFrame = StateValue{GL_ONE, GL_ZERO, GL_ONE, GL_ZERO};
  table
      .add("blend equation (rgb, alpha)", Kind::Enum,
           {{GL_FUNC_ADD, GL_FUNC_ADD}, {GL_FUNC_REVERSE_SUBTRACT, GL_MAX}, {GL_MIN, GL_FUNC_SUBTRACT}},
           [](const StateValue& v) {
             fx::glProcs.glBlendEquationSeparate(static_cast<GLenum>(v[0]), static_cast<GLenum>(v[1]));
           },
           [] { return StateValue{integer(GL_BLEND_EQUATION_RGB), integer(GL_BLEND_EQUATION_ALPHA)}; })
      .afterFrame = StateValue{GL_FUNC_ADD, GL_FUNC_ADD};
  table.add("blend colour", Kind::Float,
            {{bitsOf(0), bitsOf(0), bitsOf(0), bitsOf(0)}, {bitsOf(0.25f), bitsOf(0.5f), bitsOf(1), bitsOf(0.75f)}},
            [](const StateValue& v) {
              fx::glProcs.glBlendColor(floatOf(v[0]), floatOf(v[1]), floatOf(v[2]), floatOf(v[3]));
            },
            [] { return floats(GL_BLEND_COLOR, 4); });

  table.capability("colour logic op", GL_COLOR_LOGIC_OP, false);
  table.integerState("logic op", Kind::Enum, GL_LOGIC_OP_MODE, 1, {{GL_COPY}, {GL_XOR}, {GL_COPY_INVERTED}, {GL_AND}},
                     [](const StateValue& v) { glLogicOp(static_cast<GLenum>(v[0])); });
  table.capability("dither", GL_DITHER, true);
  table.integerState("polygon mode", Kind::Enum, GL_POLYGON_MODE, 2, {{GL_FILL, GL_FILL}, {GL_LINE, GL_LINE}, {GL_POINT, GL_POINT}},
                     [](const StateValue& v) { glPolygonMode(GL_FRONT_AND_BACK, static_cast<GLenum>(v[0])); });
  table.capability("polygon offset fill", GL_POLYGON_OFFSET_FILL, false);
  table.add("polygon offset (factor, units)", Kind::Float, {{bitsOf(0), bitsOf(0)}, {bitsOf(2), bitsOf(-4)}},
            [](const StateValue& v) { glPolygonOffset(floatOf(v[0]), floatOf(v[1])); },
            [] {
              StateValue value = floats(GL_POLYGON_OFFSET_FACTOR, 1);
              value.push_back(floats(GL_POLYGON_OFFSET_UNITS, 1)[0]);
              return value;
            });
  table.capability("rasterizer discard", GL_RASTERIZER_DISCARD, false);
  table.capability("primitive restart", GL_PRIMITIVE_RESTART, false);
  const HostGlProcs* gl = &scene.gl();
  table.integerState("primitive restart index", Kind::Integer, GL_PRIMITIVE_RESTART_INDEX, 1, {{0}, {65535}, {2}},
                     [gl](const StateValue& v) { gl->glPrimitiveRestartIndex(static_cast<GLuint>(v[0])); });
  table.capability("depth clamp", GL_DEPTH_CLAMP, false);
  for (int i = 0; i < kClipDistances; ++i) {
    table.capability("clip distance " + std::to_string(i), GL_CLIP_DISTANCE0 + static_cast<GLenum>(i), false);
  }
  table.capability("multisample", GL_MULTISAMPLE, true);
  table.capability("sample alpha to coverage", GL_SAMPLE_ALPHA_TO_COVERAGE, false);
  table.capability("sample coverage", GL_SAMPLE_COVERAGE, false);
  table.add("sample coverage (value, invert)", Kind::Float, {{bitsOf(1), 0}, {bitsOf(0.5f), 1}},
            [gl](const StateValue& v) { gl->glSampleCoverage(floatOf(v[0]), boolean(v[1])); },
            [] {
              GLboolean invert = GL_FALSE;
              glGetBooleanv(GL_SAMPLE_COVERAGE_INVERT, &invert);
              return StateValue{floats(GL_SAMPLE_COVERAGE_VALUE, 1)[0], invert ? 1 : 0};
            });
  table.capability("sample mask", GL_SAMPLE_MASK, false);
  table.add("sample mask value", Kind::Integer, {{-1}, {0}, {5}},
            [gl](const StateValue& v) { gl->glSampleMaski(0, static_cast<GLbitfield>(v[0])); },
            [gl] {
              GLint value = 0;
              gl->glGetIntegeri_v(GL_SAMPLE_MASK_VALUE, 0, &value);
              return StateValue{value};
            });
  table.capability("framebuffer sRGB", GL_FRAMEBUFFER_SRGB, false);
}

void framebufferBindingItems(TableBuilder& table, const HostStateScene& scene) {
  const std::vector<StateValue> choices = {
      {static_cast<GLint>(scene.hostFramebuffer())}, {static_cast<GLint>(scene.otherFramebuffer())}, {0}};
  table.integerState("draw framebuffer", Kind::Integer, GL_DRAW_FRAMEBUFFER_BINDING, 1, choices,
                     [](const StateValue& v) {
                       fx::glProcs.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(v[0]));
                     });
  table.integerState("read framebuffer", Kind::Integer, GL_READ_FRAMEBUFFER_BINDING, 1, choices,
                     [](const StateValue& v) {
                       fx::glProcs.glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(v[0]));
                     });
}

}  // namespace

std::vector<HostStateItem> hostStateTable(const HostStateScene& scene) {
  std::vector<HostStateItem> items;
  TableBuilder table(items);
  inputTextureItems(table, scene);
  outputFramebufferItems(table, scene);
  textureUnitItems(table, scene);
  bindingItems(table, scene);
  pixelStoreItems(table);
  rasterItems(table, scene);
  framebufferBindingItems(table, scene);
  return items;
}

}  // namespace hosting
