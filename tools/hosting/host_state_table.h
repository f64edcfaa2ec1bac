// The table of host GL state a plugin may meet on entry: each item knows the
// values a host might leave, how to set one and how to read it back. Choice 0 of
// every item is GL's default (for the framebuffer bindings: the host's output
// framebuffer bound for both), the state a clean host hands over.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "fx/gl/gl_api.h"
#include "tools/hosting/gl_state.h"
#include "tools/hosting/host_state_scene.h"

namespace hosting {

using StateValue = std::vector<GLint>;

enum class ItemRole {
  // The plugin must hand it back as the host set it, and draw the same pixels.
  Restored,
  // Part of what the host asks for (its output framebuffer's buffers, its input
  // texture's own level range and swizzle): the clean side uses the same value;
  // the plugin must hand it back.
  HostDefined,
};

struct HostStateItem {
  std::string name;
  ItemRole role = ItemRole::Restored;
  GlStateEntry::Kind kind = GlStateEntry::Kind::Integer;
  std::vector<StateValue> choices;  // choices[0] is the clean default
  std::function<void(const StateValue&)> apply;
  // Reads the current value; puts back whatever it changes to do so.
  std::function<StateValue()> read;
  // A value a frame may also end with instead of the host's: blending, which the
  // FFGL SDK documents as handed back off at its defaults, while its examples
  // leave it as they found it.
  std::optional<StateValue> afterFrame;
};

// The items in the order they are set: setting an item may disturb only items
// after it (binding an object to change its parameters, making a unit active).
std::vector<HostStateItem> hostStateTable(const HostStateScene& scene);

}  // namespace hosting
