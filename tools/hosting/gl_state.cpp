#include "tools/hosting/gl_state.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "fx/gl/gl_procs.h"

namespace hosting {

namespace {

constexpr int kTextureUnitsWatched = 8;

struct EnumName {
  GLint value;
  const char* name;
};

#define HOST_GL_ENUM_NAME(e) {e, #e}
constexpr EnumName kEnumNames[] = {
    HOST_GL_ENUM_NAME(GL_ZERO), HOST_GL_ENUM_NAME(GL_ONE),
    HOST_GL_ENUM_NAME(GL_SRC_COLOR), HOST_GL_ENUM_NAME(GL_ONE_MINUS_SRC_COLOR),
    HOST_GL_ENUM_NAME(GL_SRC_ALPHA), HOST_GL_ENUM_NAME(GL_ONE_MINUS_SRC_ALPHA),
    HOST_GL_ENUM_NAME(GL_DST_ALPHA), HOST_GL_ENUM_NAME(GL_ONE_MINUS_DST_ALPHA),
    HOST_GL_ENUM_NAME(GL_DST_COLOR), HOST_GL_ENUM_NAME(GL_ONE_MINUS_DST_COLOR),
    HOST_GL_ENUM_NAME(GL_SRC_ALPHA_SATURATE), HOST_GL_ENUM_NAME(GL_CONSTANT_COLOR),
    HOST_GL_ENUM_NAME(GL_ONE_MINUS_CONSTANT_COLOR), HOST_GL_ENUM_NAME(GL_CONSTANT_ALPHA),
    HOST_GL_ENUM_NAME(GL_ONE_MINUS_CONSTANT_ALPHA), HOST_GL_ENUM_NAME(GL_FUNC_ADD),
    HOST_GL_ENUM_NAME(GL_FUNC_SUBTRACT), HOST_GL_ENUM_NAME(GL_FUNC_REVERSE_SUBTRACT),
    HOST_GL_ENUM_NAME(GL_MIN), HOST_GL_ENUM_NAME(GL_MAX),
    HOST_GL_ENUM_NAME(GL_NEVER), HOST_GL_ENUM_NAME(GL_LESS),
    HOST_GL_ENUM_NAME(GL_EQUAL), HOST_GL_ENUM_NAME(GL_LEQUAL),
    HOST_GL_ENUM_NAME(GL_GREATER), HOST_GL_ENUM_NAME(GL_NOTEQUAL),
    HOST_GL_ENUM_NAME(GL_GEQUAL), HOST_GL_ENUM_NAME(GL_ALWAYS),
    HOST_GL_ENUM_NAME(GL_CW), HOST_GL_ENUM_NAME(GL_CCW),
    HOST_GL_ENUM_NAME(GL_FRONT), HOST_GL_ENUM_NAME(GL_BACK),
    HOST_GL_ENUM_NAME(GL_FRONT_AND_BACK), HOST_GL_ENUM_NAME(GL_POINT),
    HOST_GL_ENUM_NAME(GL_LINE), HOST_GL_ENUM_NAME(GL_FILL),
    HOST_GL_ENUM_NAME(GL_NEAREST), HOST_GL_ENUM_NAME(GL_LINEAR),
    HOST_GL_ENUM_NAME(GL_NEAREST_MIPMAP_NEAREST), HOST_GL_ENUM_NAME(GL_LINEAR_MIPMAP_NEAREST),
    HOST_GL_ENUM_NAME(GL_NEAREST_MIPMAP_LINEAR), HOST_GL_ENUM_NAME(GL_LINEAR_MIPMAP_LINEAR),
    HOST_GL_ENUM_NAME(GL_REPEAT), HOST_GL_ENUM_NAME(GL_CLAMP_TO_EDGE),
    HOST_GL_ENUM_NAME(GL_MIRRORED_REPEAT), HOST_GL_ENUM_NAME(GL_CLAMP_TO_BORDER),
    HOST_GL_ENUM_NAME(GL_RED), HOST_GL_ENUM_NAME(GL_GREEN), HOST_GL_ENUM_NAME(GL_BLUE),
    HOST_GL_ENUM_NAME(GL_ALPHA), HOST_GL_ENUM_NAME(GL_NONE),
    HOST_GL_ENUM_NAME(GL_COLOR_ATTACHMENT0), HOST_GL_ENUM_NAME(GL_COLOR_ATTACHMENT1),
    HOST_GL_ENUM_NAME(GL_KEEP), HOST_GL_ENUM_NAME(GL_REPLACE), HOST_GL_ENUM_NAME(GL_INCR),
    HOST_GL_ENUM_NAME(GL_INVERT), HOST_GL_ENUM_NAME(GL_XOR), HOST_GL_ENUM_NAME(GL_COPY),
    HOST_GL_ENUM_NAME(GL_COPY_INVERTED), HOST_GL_ENUM_NAME(GL_AND),
};
#undef HOST_GL_ENUM_NAME

class Recorder {
 public:
  explicit Recorder(GlStateSnapshot& snapshot) : snapshot_(snapshot) {}

  void integers(const std::string& name, GLenum query, int count = 1) {
    record(name, GlStateEntry::Kind::Integer, query, count);
  }
  void enums(const std::string& name, GLenum query, int count = 1) {
    record(name, GlStateEntry::Kind::Enum, query, count);
  }
  // One value from each query, as one entry.
  void enumsOf(const std::string& name, std::initializer_list<GLenum> queries) {
    GlStateEntry entry{name, GlStateEntry::Kind::Enum, {}};
    for (GLenum query : queries) {
      GLint value = 0;
      glGetIntegerv(query, &value);
      entry.values.push_back(value);
    }
    snapshot_.entries.push_back(entry);
  }
  void booleans(const std::string& name, GLenum query, int count = 1) {
    GLboolean values[4] = {};
    glGetBooleanv(query, values);
    GlStateEntry entry{name, GlStateEntry::Kind::Boolean, {}};
    for (int i = 0; i < count; ++i) entry.values.push_back(values[i] ? 1 : 0);
    snapshot_.entries.push_back(entry);
  }
  void enabled(const std::string& name, GLenum capability) {
    snapshot_.entries.push_back({name, GlStateEntry::Kind::Boolean, {glIsEnabled(capability) ? 1 : 0}});
  }
  void value(const std::string& name, GLint value) {
    snapshot_.entries.push_back({name, GlStateEntry::Kind::Integer, {value}});
  }

 private:
  void record(const std::string& name, GlStateEntry::Kind kind, GLenum query, int count) {
    GLint values[4] = {};
    glGetIntegerv(query, values);
    snapshot_.entries.push_back({name, kind, std::vector<GLint>(values, values + count)});
  }

  GlStateSnapshot& snapshot_;
};

std::string formatValue(GlStateEntry::Kind kind, GLint value) {
  if (kind == GlStateEntry::Kind::Boolean) return value ? "true" : "false";
  if (kind == GlStateEntry::Kind::Float) {
    float number;
    std::memcpy(&number, &value, sizeof number);
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(number));
    return text;
  }
  if (kind == GlStateEntry::Kind::Enum) {
    for (const EnumName& known : kEnumNames) {
      if (known.value == value) return known.name;
    }
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%04X", static_cast<unsigned>(value));
    return hex;
  }
  return std::to_string(value);
}

std::string formatValues(const GlStateEntry& entry) { return formatGlValues(entry.kind, entry.values); }

}  // namespace

std::string formatGlValues(GlStateEntry::Kind kind, const std::vector<GLint>& values) {
  std::string text;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) text += ", ";
    text += formatValue(kind, values[i]);
  }
  return values.size() > 1 ? "(" + text + ")" : text;
}

bool operator==(const GlStateEntry& a, const GlStateEntry& b) {
  return a.name == b.name && a.kind == b.kind && a.values == b.values;
}

const std::vector<GLint>* GlStateSnapshot::find(const std::string& name) const {
  for (const GlStateEntry& entry : entries) {
    if (entry.name == name) return &entry.values;
  }
  return nullptr;
}

bool operator==(const GlStateSnapshot& a, const GlStateSnapshot& b) { return a.entries == b.entries; }

GlStateSnapshot captureGlState() {
  GlStateSnapshot snapshot;
  Recorder record(snapshot);
  record.integers("program", GL_CURRENT_PROGRAM);

  GLint activeTexture = GL_TEXTURE0;
  glGetIntegerv(GL_ACTIVE_TEXTURE, &activeTexture);
  record.value("active texture unit", activeTexture - GL_TEXTURE0);
  for (int unit = 0; unit < kTextureUnitsWatched; ++unit) {
    fx::glProcs.glActiveTexture(GL_TEXTURE0 + unit);
    record.integers("2D texture on unit " + std::to_string(unit), GL_TEXTURE_BINDING_2D);
    record.integers("2D-array texture on unit " + std::to_string(unit), GL_TEXTURE_BINDING_2D_ARRAY);
  }
  fx::glProcs.glActiveTexture(static_cast<GLenum>(activeTexture));

  record.integers("array buffer", GL_ARRAY_BUFFER_BINDING);
  record.integers("element array buffer", GL_ELEMENT_ARRAY_BUFFER_BINDING);
  record.integers("uniform buffer", GL_UNIFORM_BUFFER_BINDING);
  record.integers("pixel pack buffer", GL_PIXEL_PACK_BUFFER_BINDING);
  record.integers("pixel unpack buffer", GL_PIXEL_UNPACK_BUFFER_BINDING);
  record.integers("draw indirect buffer", GL_DRAW_INDIRECT_BUFFER_BINDING);
  record.integers("transform feedback buffer", GL_TRANSFORM_FEEDBACK_BUFFER_BINDING);
  record.integers("vertex array", GL_VERTEX_ARRAY_BINDING);
  record.integers("draw framebuffer", GL_DRAW_FRAMEBUFFER_BINDING);
  record.integers("read framebuffer", GL_READ_FRAMEBUFFER_BINDING);
  record.integers("viewport", GL_VIEWPORT, 4);

  record.enabled("blend", GL_BLEND);
  record.enumsOf("blend equation (rgb, alpha)", {GL_BLEND_EQUATION_RGB, GL_BLEND_EQUATION_ALPHA});
  record.enumsOf("blend func (src rgb, dst rgb, src alpha, dst alpha)",
                 {GL_BLEND_SRC_RGB, GL_BLEND_DST_RGB, GL_BLEND_SRC_ALPHA, GL_BLEND_DST_ALPHA});

  record.enabled("scissor test", GL_SCISSOR_TEST);
  record.integers("scissor box", GL_SCISSOR_BOX, 4);
  record.enabled("depth test", GL_DEPTH_TEST);
  record.enabled("stencil test", GL_STENCIL_TEST);
  record.enabled("cull face", GL_CULL_FACE);
  record.booleans("colour mask", GL_COLOR_WRITEMASK, 4);
  record.booleans("depth mask", GL_DEPTH_WRITEMASK);
  record.enums("depth func", GL_DEPTH_FUNC);
  record.enums("front face", GL_FRONT_FACE);
  record.enums("cull face mode", GL_CULL_FACE_MODE);
  // A core context reports the front and back modes, which only change together.
  record.enums("polygon mode", GL_POLYGON_MODE, 2);
  return snapshot;
}

std::string describeDifferences(const GlStateSnapshot& before, const GlStateSnapshot& after) {
  std::string text;
  for (const GlStateEntry& entry : before.entries) {
    const GlStateEntry* other = nullptr;
    for (const GlStateEntry& candidate : after.entries) {
      if (candidate.name == entry.name) other = &candidate;
    }
    if (!other) {
      text += entry.name + ": " + formatValues(entry) + " -> (missing)\n";
    } else if (!(*other == entry)) {
      text += entry.name + ": " + formatValues(entry) + " -> " + formatValues(*other) + "\n";
    }
  }
  return text;
}

std::ostream& operator<<(std::ostream& out, const GlStateSnapshot& snapshot) {
  for (const GlStateEntry& entry : snapshot.entries) out << entry.name << " = " << formatValues(entry) << "\n";
  return out;
}

}  // namespace hosting
