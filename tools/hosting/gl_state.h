// A snapshot of the GL state a host cares about around a plugin call: what the
// plugin could change and the host would then draw with. Two snapshots compare
// equal when the plugin put everything back.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "fx/gl/gl_api.h"

namespace hosting {

struct GlStateEntry {
  enum class Kind { Integer, Boolean, Enum, Float };  // Float: the value's bit pattern
  std::string name;
  Kind kind;
  std::vector<GLint> values;
};

bool operator==(const GlStateEntry& a, const GlStateEntry& b);

struct GlStateSnapshot {
  std::vector<GlStateEntry> entries;

  // The values recorded under `name`, or null when there is no such entry.
  const std::vector<GLint>* find(const std::string& name) const;
};

bool operator==(const GlStateSnapshot& a, const GlStateSnapshot& b);
inline bool operator!=(const GlStateSnapshot& a, const GlStateSnapshot& b) { return !(a == b); }

// Every item of the host-state table that belongs to the context rather than to
// a host object (tools/hosting/host_state_table.h): bindings of every texture
// target and sampler on every unit, buffers, framebuffers, program, clear values,
// pixel store, rasterisation, blending, masks, enables and hints. Reading it
// leaves the state unchanged.
GlStateSnapshot captureGlState();

// "value" or "(value, value, ...)", enums by name where known.
std::string formatGlValues(GlStateEntry::Kind kind, const std::vector<GLint>& values);

// One line per entry that differs, "name: before -> after"; empty when equal.
std::string describeDifferences(const GlStateSnapshot& before, const GlStateSnapshot& after);

std::ostream& operator<<(std::ostream& out, const GlStateSnapshot& snapshot);

}  // namespace hosting
