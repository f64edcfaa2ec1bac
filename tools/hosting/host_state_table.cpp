/*
 * Builds the host-state table: one HostStateItem per piece of GL state, each with its choices
 * (choice 0 being the default a host starts from), a function that sets a choice and one that
 * reads the value back. hostStateTable puts the per-object items (input texture parameters, the
 * host framebuffer's draw and read buffers) before the context items (unit bindings, object
 * bindings, pixel store, raster and blend state, watched defaults, framebuffer bindings). That
 * order matters: many apply functions leave a texture unit or framebuffer bound, and a later item
 * in the table sets that binding to its own choice. readHostState and captureGlState read every
 * item back in table order.
 */
#include "tools/hosting/host_state_table.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <utility>

#include "fx/gl/gl_procs.h"

namespace hosting {

namespace {

using Kind = GlStateEntry::Kind;

// Units 0 to 7 get object choices; any units the context has beyond these are watched at 0.
constexpr int kUnits = 8;
// GL_CLIP_DISTANCE0 to GL_CLIP_DISTANCE7, each added as a capability.
constexpr int kClipDistances = 8;

// Floats are kept as their bit patterns, so StateValue stays a list of GLint and equality is
// exact, with no tolerance: a value read back must match the set one bit for bit.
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

// Room for four values: count must be at most 4, and only the first count are kept.
StateValue integers(GLenum name, int count) {
  GLint values[4] = {};
  glGetIntegerv(name, values);
  return StateValue(values, values + count);
}

// Reads up to four floats and keeps the first count of them, each as bits.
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

// Any non-zero value counts as true.
GLboolean boolean(GLint value) { return value ? GL_TRUE : GL_FALSE; }

class TableBuilder {
 public:
  TableBuilder(std::vector<HostStateItem>& items, const HostGlProcs& gl) : items_(items), gl_(gl) {}

  const HostGlProcs& gl() const { return gl_; }

  // Returns a reference into the vector. The next add may reallocate it, so the caller must finish
  // with the item (role, afterFrame, unitBinding) before adding another.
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

  // Choice 0 is the capability's GL default and choice 1 its opposite, so any non-default choice
  // flips it.
  HostStateItem& capability(const std::string& name, GLenum capability, bool onByDefault) {
    return add(name, Kind::Boolean, {{onByDefault ? 1 : 0}, {onByDefault ? 0 : 1}},
        [capability](const StateValue& v) { setEnabled(capability, v[0] != 0); },
        [capability] { return StateValue{glIsEnabled(capability) ? 1 : 0}; });
  }

  // A capability no host state changes, watched at its default.
  void watchedCapability(const std::string& name, GLenum enable, bool onByDefault) {
    // Dropping the flipped choice leaves one choice, which randomHostState never picks, so the
    // item is only ever applied at its default and read.
    capability(name, enable, onByDefault).choices.resize(1);
  }

  void integerState(const std::string& name, Kind kind, GLenum query, int count, std::vector<StateValue> choices,
                    std::function<void(const StateValue&)> apply) {
    add(name, kind, std::move(choices), std::move(apply), [query, count] { return integers(query, count); });
  }

  // The first value is the default each pixel-store item starts from.
  void pixelStore(const std::string& name, GLenum parameter, std::vector<GLint> values) {
    std::vector<StateValue> choices;
    for (GLint value : values) choices.push_back({value});
    integerState(name, Kind::Integer, parameter, 1, std::move(choices),
                 [parameter](const StateValue& v) { glPixelStorei(parameter, v[0]); });
  }

  // Floats read as bit patterns and set from them.
  void floatState(const std::string& name, GLenum query, int count, StateValue defaults,
                  std::function<void(const StateValue&)> apply) {
    // The only choice is the default, so such items are watched only.
    add(name, Kind::Float, {std::move(defaults)}, std::move(apply), [query, count] { return floats(query, count); });
  }

  // GL_DONT_CARE is GL's default for every hint and the only choice, so hints are watched only.
  void hint(const std::string& name, GLenum target) {
    integerState(name, Kind::Enum, target, 1, {{GL_DONT_CARE}},
                 [target](const StateValue& v) { glHint(target, static_cast<GLenum>(v[0])); });
  }

 private:
  std::vector<HostStateItem>& items_;
  // Held by value. Each section copies it again into a local that its lambdas capture, so the
  // table's functions stay callable after the builder and the caller's procs are gone.
  HostGlProcs gl_;
};

// Runs `body` with `texture` bound on unit 0, then puts unit 0 and the active unit back.
template <typename Body>
auto withInputBound(GLuint texture, Body body) {
  // The active unit and unit 0's 2D binding are read before binding and restored after, so reading
  // the input's parameters changes no binding.
  const GLint unit = integer(GL_ACTIVE_TEXTURE);
  fx::glProcs.glActiveTexture(GL_TEXTURE0);
  const GLint bound = integer(GL_TEXTURE_BINDING_2D);
  glBindTexture(GL_TEXTURE_2D, texture);
  auto result = body();
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
  fx::glProcs.glActiveTexture(static_cast<GLenum>(unit));
  return result;
}

// The parameters of one input texture: "input texture ..." for the first input,
// "input texture 2 ..." for the next.
void inputTextureItems(TableBuilder& table, GLuint input, const std::string& prefix) {
  // Each parameter item's apply leaves unit 0 active with the input bound to GL_TEXTURE_2D; the
  // unit items later in the table set both to their own choices.
  auto parameterItem = [&](const std::string& name, GLenum parameter, int count, std::vector<StateValue> choices,
                           ItemRole role) {
    HostStateItem& item = table.add(
        prefix + name, Kind::Enum, std::move(choices),
        [input, parameter](const StateValue& v) {
          fx::glProcs.glActiveTexture(GL_TEXTURE0);
          glBindTexture(GL_TEXTURE_2D, input);
          // Passes count values from the vector: four for the swizzle, one for the others.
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
  // Choice 0 is GL_LINEAR, the filter the input texture is made with. Restored items keep choice 0
  // on the clean side, so only the fuzzed side sets them to anything else.
  parameterItem("min filter", GL_TEXTURE_MIN_FILTER, 1,
                {{GL_LINEAR},
                 {GL_NEAREST},
                 {GL_NEAREST_MIPMAP_NEAREST},
                 {GL_LINEAR_MIPMAP_NEAREST},
                 {GL_NEAREST_MIPMAP_LINEAR},
                 {GL_LINEAR_MIPMAP_LINEAR}},
                ItemRole::Restored);
  parameterItem("mag filter", GL_TEXTURE_MAG_FILTER, 1, {{GL_LINEAR}, {GL_NEAREST}}, ItemRole::Restored);
  const std::vector<StateValue> wraps = {{GL_CLAMP_TO_EDGE}, {GL_REPEAT}, {GL_MIRRORED_REPEAT}, {GL_CLAMP_TO_BORDER}};
  parameterItem("wrap s", GL_TEXTURE_WRAP_S, 1, wraps, ItemRole::Restored);
  parameterItem("wrap t", GL_TEXTURE_WRAP_T, 1, wraps, ItemRole::Restored);
  // HostDefined, so the clean side applies the same swizzle as the fuzzed one.
  parameterItem("swizzle", GL_TEXTURE_SWIZZLE_RGBA, 4,
                {{GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA},
                 {GL_BLUE, GL_GREEN, GL_RED, GL_ALPHA},
                 {GL_RED, GL_GREEN, GL_BLUE, GL_ONE}},
                ItemRole::HostDefined);
  // Base and max level as one item, so that no choice passes through an invalid pair.
  HostStateItem& levels = table.add(
      prefix + "base and max level", Kind::Integer, {{0, 1000}, {0, 0}, {1, 1000}},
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
  // HostDefined like the swizzle, so both sides use the same level range; choice 0 (base 0, max
  // 1000) is the range the scene's create leaves on the input.
  levels.role = ItemRole::HostDefined;
}

void outputFramebufferItems(TableBuilder& table, const HostStateObjects& objects) {
  const GLuint framebuffer = objects.hostFramebuffer;
  // With no host framebuffer there are no draw or read buffer items.
  if (framebuffer == 0) return;
  // Every choice names two draw buffers, so glDrawBuffers always gets two entries, with GL_NONE in
  // the second slot where only one is drawn.
  HostStateItem& drawBuffers = table.add(
      "host framebuffer draw buffers", Kind::Enum,
      {{GL_COLOR_ATTACHMENT0, GL_NONE}, {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1}, {GL_COLOR_ATTACHMENT1, GL_NONE}},
      [framebuffer](const StateValue& v) {
        const GLenum buffers[2] = {static_cast<GLenum>(v[0]), static_cast<GLenum>(v[1])};
        fx::glProcs.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
        // glDrawBuffers acts on the bound draw framebuffer, so apply leaves the host framebuffer
        // bound there; the draw framebuffer item at the end of the table sets the binding that
        // remains.
        fx::glProcs.glDrawBuffers(2, buffers);
      },
      [framebuffer] {
        // Reading the draw buffers also needs the framebuffer bound; the old binding is saved and
        // put back, so a read changes nothing.
        const GLint bound = integer(GL_DRAW_FRAMEBUFFER_BINDING);
        fx::glProcs.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
        const StateValue value{integer(GL_DRAW_BUFFER0), integer(GL_DRAW_BUFFER1)};
        fx::glProcs.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(bound));
        return value;
      });
  // HostDefined: both sides draw into the same attachments.
  drawBuffers.role = ItemRole::HostDefined;
  HostStateItem& readBuffer = table.add(
      "host framebuffer read buffer", Kind::Enum, {{GL_COLOR_ATTACHMENT0}, {GL_COLOR_ATTACHMENT1}, {GL_NONE}},
      [framebuffer](const StateValue& v) {
        fx::glProcs.glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
        // As with the draw buffers, applying leaves the host framebuffer as the read framebuffer
        // until the framebuffer binding items run.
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

// Every target a GL 4.1 core context can bind, in the order each unit lists them.
struct TextureTarget {
  const char* kind;
  GLenum target;
  GLenum binding;
};
// Eleven targets. Each unit gets one item per target plus one for its sampler, so twelve items a
// unit.
constexpr TextureTarget kTextureTargets[] = {
    {"1D", GL_TEXTURE_1D, GL_TEXTURE_BINDING_1D},
    {"2D", GL_TEXTURE_2D, GL_TEXTURE_BINDING_2D},
    {"3D", GL_TEXTURE_3D, GL_TEXTURE_BINDING_3D},
    {"1D-array", GL_TEXTURE_1D_ARRAY, GL_TEXTURE_BINDING_1D_ARRAY},
    {"2D-array", GL_TEXTURE_2D_ARRAY, GL_TEXTURE_BINDING_2D_ARRAY},
    {"rectangle", GL_TEXTURE_RECTANGLE, GL_TEXTURE_BINDING_RECTANGLE},
    {"cube map", GL_TEXTURE_CUBE_MAP, GL_TEXTURE_BINDING_CUBE_MAP},
    {"cube-map-array", GL_TEXTURE_CUBE_MAP_ARRAY, GL_TEXTURE_BINDING_CUBE_MAP_ARRAY},
    {"buffer", GL_TEXTURE_BUFFER, GL_TEXTURE_BINDING_BUFFER},
    {"2D multisample", GL_TEXTURE_2D_MULTISAMPLE, GL_TEXTURE_BINDING_2D_MULTISAMPLE},
    {"2D multisample array", GL_TEXTURE_2D_MULTISAMPLE_ARRAY, GL_TEXTURE_BINDING_2D_MULTISAMPLE_ARRAY},
};

// The value of `binding` on `unit`, the active unit put back.
GLint boundOnUnit(GLenum unit, GLenum binding) {
  // Switches the active unit only for the query and then restores it. readHostState reads these
  // items through unitBinding instead, so it switches units less often.
  const GLint active = integer(GL_ACTIVE_TEXTURE);
  fx::glProcs.glActiveTexture(unit);
  const GLint value = integer(binding);
  fx::glProcs.glActiveTexture(static_cast<GLenum>(active));
  return value;
}

// Every target and the sampler on every unit the context has. A host state binds
// objects on the first units only; the rest are watched at their default, 0.
void textureUnitItems(TableBuilder& table, const HostStateObjects& objects) {
  // Only the first input texture is offered as a binding; with no inputs that choice is 0.
  const GLint input = static_cast<GLint>(objects.inputTextures.empty() ? 0 : objects.inputTextures[0]);
  // At least eight units even if the context reports fewer. With 32 combined units the loop makes
  // 32 x 12 = 384 items, and only the first eight units get more than the default choice.
  const int units = std::max(kUnits, static_cast<int>(integer(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS)));
  for (int unit = 0; unit < units; ++unit) {
    const GLenum unitEnum = GL_TEXTURE0 + static_cast<GLenum>(unit);
    const bool fuzzed = unit < kUnits;
    for (const TextureTarget& t : kTextureTargets) {
      std::vector<StateValue> choices = {{0}};
      // A unit's 2D target may hold the spare 2D texture or the input, and its array and rectangle
      // targets their spares; every other target stays at 0.
      if (fuzzed && t.target == GL_TEXTURE_2D) {
        choices.insert(choices.end(), {{static_cast<GLint>(objects.spareTexture2D)}, {input}});
      } else if (fuzzed && t.target == GL_TEXTURE_2D_ARRAY) {
        choices.push_back({static_cast<GLint>(objects.spareTextureArray)});
      } else if (fuzzed && t.target == GL_TEXTURE_RECTANGLE) {
        choices.push_back({static_cast<GLint>(objects.spareTextureRectangle)});
      }
      const GLenum target = t.target;
      const GLenum binding = t.binding;
      // unitBinding marks the item as a single integer query on one unit, which readHostState
      // answers without calling read.
      table
          .add(
              std::string(t.kind) + " texture on unit " + std::to_string(unit), Kind::Integer, std::move(choices),
              [unitEnum, target](const StateValue& v) {
                fx::glProcs.glActiveTexture(unitEnum);
                // Applying leaves unitEnum active; the active texture unit item after all the
                // units sets the final one.
                glBindTexture(target, static_cast<GLuint>(v[0]));
              },
              [unitEnum, binding] { return StateValue{boundOnUnit(unitEnum, binding)}; })
          .unitBinding = HostStateItem::UnitBinding{unitEnum, binding};
    }
    std::vector<StateValue> samplers = {{0}};
    if (fuzzed) {
      samplers.insert(samplers.end(),
                      {{static_cast<GLint>(objects.nearestSampler)}, {static_cast<GLint>(objects.mipmapSampler)}});
    }
    table
        .add(
            "sampler on unit " + std::to_string(unit), Kind::Integer, std::move(samplers),
            [unit](const StateValue& v) {
              // glBindSampler takes the unit's index, not GL_TEXTURE0 plus the index, hence the
              // plain int.
              fx::glProcs.glBindSampler(static_cast<GLuint>(unit), static_cast<GLuint>(v[0]));
            },
            [unitEnum] { return StateValue{boundOnUnit(unitEnum, GL_SAMPLER_BINDING)}; })
        .unitBinding = HostStateItem::UnitBinding{unitEnum, GL_SAMPLER_BINDING};
  }
  // As unit numbers, which is how a reader thinks of them.
  std::vector<StateValue> choices;
  // Choices 0 to 7 as plain numbers: apply adds GL_TEXTURE0 and read subtracts it, so GL_TEXTURE3
  // reads as 3.
  for (int unit = 0; unit < kUnits; ++unit) choices.push_back({unit});
  // Placed after every unit item, since each of those applies leaves its own unit active.
  table.add(
      "active texture unit", Kind::Integer, std::move(choices),
      [](const StateValue& v) { fx::glProcs.glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(v[0])); },
      [] { return StateValue{integer(GL_ACTIVE_TEXTURE) - static_cast<GLint>(GL_TEXTURE0)}; });
}

void bindingItems(TableBuilder& table, const HostStateObjects& objects) {
  // Two choices: unbound, or the program given in objects.
  table.integerState("current program", Kind::Integer, GL_CURRENT_PROGRAM, 1,
                     {{0}, {static_cast<GLint>(objects.program)}},
                     [](const StateValue& v) { fx::glProcs.glUseProgram(static_cast<GLuint>(v[0])); });
  table.integerState("vertex array", Kind::Integer, GL_VERTEX_ARRAY_BINDING, 1,
                     {{0}, {static_cast<GLint>(objects.vertexArray)}},
                     [](const StateValue& v) { fx::glProcs.glBindVertexArray(static_cast<GLuint>(v[0])); });
  const struct {
    const char* name;
    GLenum target;
    GLenum binding;
    GLuint buffer;
  } buffers[] = {
      {"array buffer", GL_ARRAY_BUFFER, GL_ARRAY_BUFFER_BINDING, objects.arrayBuffer},
      {"pixel unpack buffer", GL_PIXEL_UNPACK_BUFFER, GL_PIXEL_UNPACK_BUFFER_BINDING, objects.unpackBuffer},
      {"pixel pack buffer", GL_PIXEL_PACK_BUFFER, GL_PIXEL_PACK_BUFFER_BINDING, objects.packBuffer},
      // Watched only: a host state leaves these at 0.
      {"element array buffer", GL_ELEMENT_ARRAY_BUFFER, GL_ELEMENT_ARRAY_BUFFER_BINDING, 0},
      {"uniform buffer", GL_UNIFORM_BUFFER, GL_UNIFORM_BUFFER_BINDING, 0},
      {"transform feedback buffer", GL_TRANSFORM_FEEDBACK_BUFFER, GL_TRANSFORM_FEEDBACK_BUFFER_BINDING, 0},
      {"copy read buffer", GL_COPY_READ_BUFFER, GL_COPY_READ_BUFFER_BINDING, 0},
      {"copy write buffer", GL_COPY_WRITE_BUFFER, GL_COPY_WRITE_BUFFER_BINDING, 0},
      {"draw indirect buffer", GL_DRAW_INDIRECT_BUFFER, GL_DRAW_INDIRECT_BUFFER_BINDING, 0},
      {"texture buffer", GL_TEXTURE_BUFFER, GL_TEXTURE_BUFFER, 0},
  };
  for (const auto& b : buffers) {
    const GLenum target = b.target;
    std::vector<StateValue> choices = {{0}};
    // Buffers without an object, the watched ones, keep only the default 0.
    if (b.buffer != 0) choices.push_back({static_cast<GLint>(b.buffer)});
    table.integerState(b.name, Kind::Integer, b.binding, 1, std::move(choices),
                       [target](const StateValue& v) { fx::glProcs.glBindBuffer(target, static_cast<GLuint>(v[0])); });
  }
  // Copied into a local that each lambda captures by value, so the lambdas stay callable after
  // this function and the builder are gone.
  const HostGlProcs gl = table.gl();
  // These three bindings need the host's extra entry points and have only the default, so they are
  // watched only.
  table.integerState("renderbuffer", Kind::Integer, GL_RENDERBUFFER_BINDING, 1, {{0}},
                     [gl](const StateValue& v) { gl.glBindRenderbuffer(GL_RENDERBUFFER, static_cast<GLuint>(v[0])); });
  table.integerState(
      "transform feedback", Kind::Integer, GL_TRANSFORM_FEEDBACK_BINDING, 1, {{0}},
      [gl](const StateValue& v) { gl.glBindTransformFeedback(GL_TRANSFORM_FEEDBACK, static_cast<GLuint>(v[0])); });
  table.integerState("program pipeline", Kind::Integer, GL_PROGRAM_PIPELINE_BINDING, 1, {{0}},
                     [gl](const StateValue& v) { gl.glBindProgramPipeline(static_cast<GLuint>(v[0])); });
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
  // Sixteen items in all: eight parameters for unpack, then the same eight for pack.
  for (const auto& d : directions) {
    const std::string prefix = std::string(d.direction) + " ";
    // The first value of each list is GL's default: alignment 4, every other parameter 0.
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

void rasterItems(TableBuilder& table, const HostStateObjects& objects) {
  const HostGlProcs gl = table.gl();
  // The viewport and scissor choices are built from the output size. For 64 x 48 the viewport
  // choices are (0, 0, 64, 48), (0, 0, 32, 24) and (3, 5, 64, 48). The scissor choices are (0, 0,
  // 64, 48), (4, 3, 21, 24) and (0, 0, 1, 1), with integer division rounding down.
  const GLint w = static_cast<GLint>(objects.width);
  const GLint h = static_cast<GLint>(objects.height);
  table.integerState("viewport", Kind::Integer, GL_VIEWPORT, 4, {{0, 0, w, h}, {0, 0, w / 2, h / 2}, {3, 5, w, h}},
                     [](const StateValue& v) { glViewport(v[0], v[1], v[2], v[3]); });
  table.integerState("scissor box", Kind::Integer, GL_SCISSOR_BOX, 4, {{0, 0, w, h}, {4, 3, w / 3, h / 2}, {0, 0, 1, 1}},
                     [](const StateValue& v) { glScissor(v[0], v[1], v[2], v[3]); });
  table.capability("scissor test", GL_SCISSOR_TEST, false);

  table.capability("depth test", GL_DEPTH_TEST, false);
  table.integerState("depth func", Kind::Enum, GL_DEPTH_FUNC, 1, {{GL_LESS}, {GL_NEVER}, {GL_GREATER}, {GL_ALWAYS}},
                     [](const StateValue& v) { glDepthFunc(static_cast<GLenum>(v[0])); });
  // The write mask is a boolean, read through glGetBooleanv and stored as 0 or 1 to match the
  // choices.
  table.add("depth mask", Kind::Boolean, {{1}, {0}}, [](const StateValue& v) { glDepthMask(boolean(v[0])); },
            [] {
              GLboolean mask = GL_FALSE;
              glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
              return StateValue{mask ? 1 : 0};
            });

  // The back faces' stencil state first: setting the front items below with
  // glStencilFunc, glStencilOp and glStencilMask sets both faces.
  table.add(
      "stencil back func (func, ref, mask)", Kind::Integer, {{GL_ALWAYS, 0, 255}},
      [gl](const StateValue& v) {
        // With one choice, the back face is only ever set to its default here. A front choice
        // applied later sets the back face too, so the value read back can be that choice.
        gl.glStencilFuncSeparate(GL_BACK, static_cast<GLenum>(v[0]), v[1], static_cast<GLuint>(v[2]));
      },
      [] {
        // The masks are read as GLint and cut to their low 8 bits, so an all-ones mask reads as
        // 255 and matches the 255 in the choices.
        return StateValue{integer(GL_STENCIL_BACK_FUNC), integer(GL_STENCIL_BACK_REF),
                          integer(GL_STENCIL_BACK_VALUE_MASK) & 255};
      });
  table.add(
      "stencil back op (fail, depth fail, pass)", Kind::Enum, {{GL_KEEP, GL_KEEP, GL_KEEP}},
      [gl](const StateValue& v) {
        gl.glStencilOpSeparate(GL_BACK, static_cast<GLenum>(v[0]), static_cast<GLenum>(v[1]),
                               static_cast<GLenum>(v[2]));
      },
      [] {
        return StateValue{integer(GL_STENCIL_BACK_FAIL), integer(GL_STENCIL_BACK_PASS_DEPTH_FAIL),
                          integer(GL_STENCIL_BACK_PASS_DEPTH_PASS)};
      });
  table.add(
      "stencil back write mask", Kind::Integer, {{255}},
      [gl](const StateValue& v) { gl.glStencilMaskSeparate(GL_BACK, static_cast<GLuint>(v[0])); },
      [] { return StateValue{integer(GL_STENCIL_BACK_WRITEMASK) & 255}; });
  table.capability("stencil test", GL_STENCIL_TEST, false);
  // Each choice pairs a comparison with its reference and value mask, all applied to both faces by
  // glStencilFunc.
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
  // Choice 15 writes only the low four stencil bits; reads are cut to 8 bits as for the back face.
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
              // Each GLboolean becomes 0 or 1 in the state value, matching the choices.
              return StateValue{mask[0], mask[1], mask[2], mask[3]};
            });

  // Blending: a frame may end with it as the host had it or off at FFGL's defaults.
  table.capability("blend", GL_BLEND, false).afterFrame = StateValue{0};
  // afterFrame is set on the returned item before the next add, while the reference is still
  // valid. After a frame, stateDifferences accepts (GL_ONE, GL_ZERO, GL_ONE, GL_ZERO) as well as
  // the value from before.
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
  // Stored as bits; 0.25, 0.5 and 0.75 are exact in binary, so the values read back match the set
  // bits.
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
  // GL_POLYGON_MODE reads two values, but apply sets both faces from v[0]; each choice repeats its
  // mode, so the pair reads back equal.
  table.integerState("polygon mode", Kind::Enum, GL_POLYGON_MODE, 2, {{GL_FILL, GL_FILL}, {GL_LINE, GL_LINE}, {GL_POINT, GL_POINT}},
                     [](const StateValue& v) { glPolygonMode(GL_FRONT_AND_BACK, static_cast<GLenum>(v[0])); });
  table.capability("polygon offset fill", GL_POLYGON_OFFSET_FILL, false);
  // The factor and the units need separate queries, joined here into one two-value item.
  table.add("polygon offset (factor, units)", Kind::Float, {{bitsOf(0), bitsOf(0)}, {bitsOf(2), bitsOf(-4)}},
            [](const StateValue& v) { glPolygonOffset(floatOf(v[0]), floatOf(v[1])); },
            [] {
              StateValue value = floats(GL_POLYGON_OFFSET_FACTOR, 1);
              value.push_back(floats(GL_POLYGON_OFFSET_UNITS, 1)[0]);
              return value;
            });
  table.capability("rasterizer discard", GL_RASTERIZER_DISCARD, false);
  table.capability("primitive restart", GL_PRIMITIVE_RESTART, false);
  // Set through the host procs, since this entry point is resolved by loadHostGlProcs.
  table.integerState("primitive restart index", Kind::Integer, GL_PRIMITIVE_RESTART_INDEX, 1, {{0}, {65535}, {2}},
                     [gl](const StateValue& v) { gl.glPrimitiveRestartIndex(static_cast<GLuint>(v[0])); });
  table.capability("depth clamp", GL_DEPTH_CLAMP, false);
  for (int i = 0; i < kClipDistances; ++i) {
    table.capability("clip distance " + std::to_string(i), GL_CLIP_DISTANCE0 + static_cast<GLenum>(i), false);
  }
  table.capability("multisample", GL_MULTISAMPLE, true);
  table.capability("sample alpha to coverage", GL_SAMPLE_ALPHA_TO_COVERAGE, false);
  table.capability("sample coverage", GL_SAMPLE_COVERAGE, false);
  // v[0] is the coverage value as float bits and v[1] the invert flag as 0 or 1.
  table.add(
      "sample coverage (value, invert)", Kind::Float, {{bitsOf(1), 0}, {bitsOf(0.5f), 1}},
      [gl](const StateValue& v) { gl.glSampleCoverage(floatOf(v[0]), boolean(v[1])); },
      [] {
        GLboolean invert = GL_FALSE;
        glGetBooleanv(GL_SAMPLE_COVERAGE_INVERT, &invert);
        return StateValue{floats(GL_SAMPLE_COVERAGE_VALUE, 1)[0], invert ? 1 : 0};
      });
  table.capability("sample mask", GL_SAMPLE_MASK, false);
  // -1 sets every bit of mask word 0, which is the default; 0 clears every sample and 5 keeps
  // samples 0 and 2.
  table.add(
      "sample mask value", Kind::Integer, {{-1}, {0}, {5}},
      [gl](const StateValue& v) { gl.glSampleMaski(0, static_cast<GLbitfield>(v[0])); },
      [gl] {
        GLint value = 0;
        // The sample mask is indexed; only word 0 is set and read.
        gl.glGetIntegeri_v(GL_SAMPLE_MASK_VALUE, 0, &value);
        return StateValue{value};
      });
  table.capability("framebuffer sRGB", GL_FRAMEBUFFER_SRGB, false);
}

// State no host state sets, watched at GL's defaults: what a plugin may change
// while drawing and must put back.
void watchedItems(TableBuilder& table) {
  const HostGlProcs gl = table.gl();
  // Every item in this section has one choice, GL's default, so randomHostState never picks one
  // and applyHostState always sets the default.
  table.floatState(
      "clear colour", GL_COLOR_CLEAR_VALUE, 4, {bitsOf(0), bitsOf(0), bitsOf(0), bitsOf(0)},
      [](const StateValue& v) { glClearColor(floatOf(v[0]), floatOf(v[1]), floatOf(v[2]), floatOf(v[3])); });
  table.floatState("clear depth", GL_DEPTH_CLEAR_VALUE, 1, {bitsOf(1)},
                   [](const StateValue& v) { glClearDepth(floatOf(v[0])); });
  table.integerState("clear stencil", Kind::Integer, GL_STENCIL_CLEAR_VALUE, 1, {{0}},
                     [](const StateValue& v) { glClearStencil(v[0]); });
  table.floatState("depth range", GL_DEPTH_RANGE, 2, {bitsOf(0), bitsOf(1)},
                   [](const StateValue& v) { glDepthRange(floatOf(v[0]), floatOf(v[1])); });
  table.floatState("line width", GL_LINE_WIDTH, 1, {bitsOf(1)},
                   [](const StateValue& v) { glLineWidth(floatOf(v[0])); });
  table.watchedCapability("line smooth", GL_LINE_SMOOTH, false);
  table.watchedCapability("polygon smooth", GL_POLYGON_SMOOTH, false);
  table.watchedCapability("polygon offset line", GL_POLYGON_OFFSET_LINE, false);
  table.watchedCapability("polygon offset point", GL_POLYGON_OFFSET_POINT, false);
  table.floatState("point size", GL_POINT_SIZE, 1, {bitsOf(1)},
                   [](const StateValue& v) { glPointSize(floatOf(v[0])); });
  table.watchedCapability("program point size", GL_PROGRAM_POINT_SIZE, false);
  table.floatState("point fade threshold size", GL_POINT_FADE_THRESHOLD_SIZE, 1, {bitsOf(1)},
                   [gl](const StateValue& v) { gl.glPointParameterf(GL_POINT_FADE_THRESHOLD_SIZE, floatOf(v[0])); });
  // The defaults are GL_UPPER_LEFT for the sprite origin, GL_LAST_VERTEX_CONVENTION for the
  // provoking vertex and 3 patch vertices.
  table.integerState("point sprite coordinate origin", Kind::Enum, GL_POINT_SPRITE_COORD_ORIGIN, 1, {{GL_UPPER_LEFT}},
                     [gl](const StateValue& v) { gl.glPointParameteri(GL_POINT_SPRITE_COORD_ORIGIN, v[0]); });
  table.integerState("provoking vertex", Kind::Enum, GL_PROVOKING_VERTEX, 1, {{GL_LAST_VERTEX_CONVENTION}},
                     [gl](const StateValue& v) { gl.glProvokingVertex(static_cast<GLenum>(v[0])); });
  table.watchedCapability("seamless cube maps", GL_TEXTURE_CUBE_MAP_SEAMLESS, false);
  table.watchedCapability("sample shading", GL_SAMPLE_SHADING, false);
  table.floatState("min sample shading value", GL_MIN_SAMPLE_SHADING_VALUE, 1, {bitsOf(0)},
                   [gl](const StateValue& v) { gl.glMinSampleShading(floatOf(v[0])); });
  table.integerState("patch vertices", Kind::Integer, GL_PATCH_VERTICES, 1, {{3}},
                     [gl](const StateValue& v) { gl.glPatchParameteri(GL_PATCH_VERTICES, v[0]); });
  table.hint("line smooth hint", GL_LINE_SMOOTH_HINT);
  table.hint("polygon smooth hint", GL_POLYGON_SMOOTH_HINT);
  table.hint("texture compression hint", GL_TEXTURE_COMPRESSION_HINT);
  table.hint("fragment shader derivative hint", GL_FRAGMENT_SHADER_DERIVATIVE_HINT);
}

void framebufferBindingItems(TableBuilder& table, const HostStateObjects& objects) {
  // Choice 0 is the host framebuffer, not 0, so a default host state draws into and reads from its
  // output.
  const std::vector<StateValue> choices = {
      {static_cast<GLint>(objects.hostFramebuffer)}, {static_cast<GLint>(objects.otherFramebuffer)}, {0}};
  // Last in the table, so these bindings replace whatever the draw and read buffer items left
  // bound.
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

std::vector<HostStateItem> hostObjectItems(const HostStateObjects& objects) {
  std::vector<HostStateItem> items;
  HostGlProcs gl;
  // Loaded into a local; the builder and every lambda take their own copies.
  loadHostGlProcs(gl);
  TableBuilder table(items, gl);
  for (std::size_t i = 0; i < objects.inputTextures.size(); ++i) {
    // The first input's items are named "input texture ..." and later ones "input texture 2 ...",
    // "input texture 3 ...".
    inputTextureItems(table, objects.inputTextures[i],
                      i == 0 ? "input texture " : "input texture " + std::to_string(i + 1) + " ");
  }
  outputFramebufferItems(table, objects);
  return items;
}

std::vector<HostStateItem> contextStateItems(const HostStateObjects& objects) {
  std::vector<HostStateItem> items;
  HostGlProcs gl;
  loadHostGlProcs(gl);
  TableBuilder table(items, gl);
  // The unit items precede the active texture unit item, and the framebuffer binding items come
  // last, so bindings left by earlier applies are overwritten in table order.
  textureUnitItems(table, objects);
  bindingItems(table, objects);
  pixelStoreItems(table);
  rasterItems(table, objects);
  watchedItems(table);
  framebufferBindingItems(table, objects);
  return items;
}

std::vector<HostStateItem> hostStateTable(const HostStateObjects& objects) {
  std::vector<HostStateItem> items = hostObjectItems(objects);
  std::vector<HostStateItem> context = contextStateItems(objects);
  // Object items first, then the context items, keeping the order the apply functions rely on.
  items.insert(items.end(), std::make_move_iterator(context.begin()), std::make_move_iterator(context.end()));
  return items;
}

// Gathers the scene's names into HostStateObjects, so one table builder serves a scene or any
// other set of objects.
std::vector<HostStateItem> hostStateTable(const HostStateScene& scene) {
  HostStateObjects objects;
  objects.width = scene.width();
  objects.height = scene.height();
  objects.hostFramebuffer = scene.hostFramebuffer();
  objects.otherFramebuffer = scene.otherFramebuffer();
  // A scene has one input texture.
  objects.inputTextures = {scene.inputTexture()};
  objects.spareTexture2D = scene.spareTexture2D();
  objects.spareTextureArray = scene.spareTextureArray();
  objects.spareTextureRectangle = scene.spareTextureRectangle();
  objects.nearestSampler = scene.nearestSampler();
  objects.mipmapSampler = scene.mipmapSampler();
  objects.program = scene.program();
  objects.vertexArray = scene.vertexArray();
  objects.arrayBuffer = scene.arrayBuffer();
  objects.unpackBuffer = scene.unpackBuffer();
  objects.packBuffer = scene.packBuffer();
  return hostStateTable(objects);
}

std::vector<StateValue> readHostState(const std::vector<HostStateItem>& table) {
  std::vector<StateValue> values;
  values.reserve(table.size());
  // The unit active before reading, restored at the end.
  const GLint active = integer(GL_ACTIVE_TEXTURE);
  GLint current = active;
  // Switches units only when the unit changes, so consecutive items on one unit share one switch.
  const auto makeActive = [&current](GLint unit) {
    if (current == unit) return;
    fx::glProcs.glActiveTexture(static_cast<GLenum>(unit));
    current = unit;
  };
  for (const HostStateItem& item : table) {
    if (item.unitBinding) {
      makeActive(static_cast<GLint>(item.unitBinding->unit));
      // A unit item is read as one integer query on its own unit, without calling read.
      values.push_back({integer(item.unitBinding->query)});
    } else {
      // Other items are read with the original unit active, so the active texture unit item sees
      // the unit the host set rather than the last one read.
      makeActive(active);
      values.push_back(item.read());
    }
  }
  // Puts the original unit back, so reading leaves the active unit as it was found.
  makeActive(active);
  return values;
}

GlStateSnapshot captureGlState(const std::vector<HostStateItem>& table) {
  const std::vector<StateValue> values = readHostState(table);
  GlStateSnapshot snapshot;
  snapshot.entries.reserve(table.size());
  // Entries follow table order, pairing each item's name and kind with its value.
  for (std::size_t i = 0; i < table.size(); ++i) snapshot.entries.push_back({table[i].name, table[i].kind, values[i]});
  return snapshot;
}

}  // namespace hosting
