/*
 * Turns GL state snapshots into text and compares them. Each entry keeps a name, a kind and raw
 * GLint values, so a float's bit pattern and an enum's number are compared as plain integers and
 * only get their meaning when they are formatted. Two snapshots are equal only when their entries
 * match one for one, in the same order. describeDifferences instead pairs entries by name and is
 * led by `before`. captureGlState with no argument builds the table for a default HostStateObjects
 * and hands it to the overload that takes a table.
 */
#include "tools/hosting/gl_state.h"

#include <cstdio>
#include <cstring>

#include "tools/hosting/host_state_table.h"
#include "tools/hosting/number_text.h"

namespace hosting {

namespace {

// Stringising in the macro below builds the name from the same token as the value, so the two
// cannot drift apart.
struct EnumName {
  GLint value;
  const char* name;
};

#define HOST_GL_ENUM_NAME(e) {e, #e}
// The search is linear and the first match wins. Constants that share a value, such as GL_ZERO and
// GL_NONE (both 0), therefore always print as the one listed first, here GL_ZERO.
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
    HOST_GL_ENUM_NAME(GL_DONT_CARE), HOST_GL_ENUM_NAME(GL_FASTEST), HOST_GL_ENUM_NAME(GL_NICEST),
    HOST_GL_ENUM_NAME(GL_UPPER_LEFT), HOST_GL_ENUM_NAME(GL_LOWER_LEFT),
    HOST_GL_ENUM_NAME(GL_FIRST_VERTEX_CONVENTION), HOST_GL_ENUM_NAME(GL_LAST_VERTEX_CONVENTION),
    HOST_GL_ENUM_NAME(GL_DECR), HOST_GL_ENUM_NAME(GL_INCR_WRAP), HOST_GL_ENUM_NAME(GL_DECR_WRAP),
};
#undef HOST_GL_ENUM_NAME

// Boolean prints any nonzero value as true, and Integer falls through to to_string. An unknown
// enum prints as padded hex: 4660 gives "0x1234". A negative one is cast to unsigned first, so -1
// gives "0xFFFFFFFF", which still fits the 16-byte buffer.
std::string formatValue(GlStateEntry::Kind kind, GLint value) {
  if (kind == GlStateEntry::Kind::Boolean) return value ? "true" : "false";
  if (kind == GlStateEntry::Kind::Float) {
    float number;
    // memcpy reinterprets the stored bits without breaking aliasing rules. Because entries compare
    // as integers, 0.0f and -0.0f count as different, while two NaNs with the same bits count as
    // equal.
    std::memcpy(&number, &value, sizeof number);
    return numberText(static_cast<double>(number));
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

// No values give an empty string and one value gives bare text. Two or more are bracketed: Boolean
// {1, 0} becomes "(true, false)".
std::string formatGlValues(GlStateEntry::Kind kind, const std::vector<GLint>& values) {
  std::string text;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) text += ", ";
    text += formatValue(kind, values[i]);
  }
  return values.size() > 1 ? "(" + text + ")" : text;
}

// The kind takes part in equality, so the same values recorded under another kind compare unequal.
bool operator==(const GlStateEntry& a, const GlStateEntry& b) {
  return a.name == b.name && a.kind == b.kind && a.values == b.values;
}

// A linear scan that returns the first entry with that name.
const std::vector<GLint>* GlStateSnapshot::find(const std::string& name) const {
  for (const GlStateEntry& entry : entries) {
    if (entry.name == name) return &entry.values;
  }
  return nullptr;
}

// Vector equality: a snapshot holding the same entries in another order, or one more entry, is
// unequal.
bool operator==(const GlStateSnapshot& a, const GlStateSnapshot& b) { return a.entries == b.entries; }

GlStateSnapshot captureGlState() { return captureGlState(hostStateTable(HostStateObjects{})); }

// Entries found only in `after` are never reported. The inner loop does not break, so when names
// repeat, the last match in `after` is the one compared.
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
