// The table of host GL state a plugin may meet on entry and must hand back: each
// item knows the values a host might leave, how to set one and how to read it
// back. Choice 0 of every item is GL's default (for the framebuffer bindings: the
// host's output framebuffer bound for both), the state a clean host hands over.
// Items with that one choice only (state no host state sets, such as the clear
// colour or the textures on units past the first eight) are watched, never set
// otherwise. The same table is every check's list of GL state: the default GL
// state's snapshot reads it, the random host states set it.
#pragma once

#include <cstdint>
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
  // For a binding on one texture unit, what `read` does in a form that lets a
  // reading of the whole table make each unit active once rather than once per
  // item: the table watches a dozen bindings on each of up to hundreds of units.
  struct UnitBinding {
    GLenum unit;
    GLenum query;
  };
  std::optional<UnitBinding> unitBinding;
  // A value a frame may also end with instead of the host's: blending, which the
  // FFGL SDK documents as handed back off at its defaults, while its examples
  // leave it as they found it.
  std::optional<StateValue> afterFrame;
};

// The host's objects the items name: its output framebuffer and input textures,
// whose own state a plugin must hand back too, and the spare objects a random host
// state binds. A missing output or input (name 0, none listed) has no items; a
// spare left 0 makes choices that only a table built from a scene may apply.
struct HostStateObjects {
  std::uint32_t width = 0, height = 0;
  GLuint hostFramebuffer = 0, otherFramebuffer = 0;
  std::vector<GLuint> inputTextures;
  GLuint spareTexture2D = 0, spareTextureArray = 0, spareTextureRectangle = 0;
  GLuint nearestSampler = 0, mipmapSampler = 0;
  GLuint program = 0, vertexArray = 0;
  GLuint arrayBuffer = 0, unpackBuffer = 0, packBuffer = 0;
};

// The items in the order they are set: setting an item may disturb only items
// after it (binding an object to change its parameters, making a unit active).
// Needs a current context: the texture items cover every unit it has.
std::vector<HostStateItem> hostStateTable(const HostStateObjects& objects);
// The two halves of that table. The host's own objects (its input textures'
// parameters, its output framebuffer's buffers) are state of objects, which the
// FFGL 2.x contract does not name; the rest is the context's state, which it does.
std::vector<HostStateItem> hostObjectItems(const HostStateObjects& objects);
std::vector<HostStateItem> contextStateItems(const HostStateObjects& objects);
// With the scene's objects, as random host states set them.
std::vector<HostStateItem> hostStateTable(const HostStateScene& scene);

// The value of every item, in table order; leaves the state as it was.
std::vector<StateValue> readHostState(const std::vector<HostStateItem>& table);

// Every item's current value under its name.
GlStateSnapshot captureGlState(const std::vector<HostStateItem>& table);

}  // namespace hosting
