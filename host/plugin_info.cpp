// What makes this module "Orvan Cloneweave": its information record and factory.
#include "effects/cloneweave/cloneweave.h"
#include "ffgl/plugin_registration.h"
#include "host/thumbnail.pam.h"

namespace ffgl {

namespace {

std::unique_ptr<CFFGLPlugin> makeCloneweave() { return std::make_unique<cloneweave::Cloneweave>(); }

}  // namespace

const PluginRegistration& registeredPlugin() {
  static const PluginRegistration registration = {
      PluginInfoStruct{2, 1, {'Q', 'C', 'W', 'V'},
                       // Exactly 16 characters: the name fills the field with no terminator.
                       {'O', 'r', 'v', 'a', 'n', ' ', 'C', 'l', 'o', 'n', 'e', 'w', 'e', 'a', 'v', 'e'},
                       FF_EFFECT},
      PluginExtendedInfoStruct{1, 0,
                               "the performer becomes a line of time-delayed clones. 10 looks incl. heat map, "
                               "10 directions, beat capture.",
                               "Orvan Cloneweave 1.0 by the Orvan team. Keys the performer out of the input and "
                               "draws a trail of delayed, styled clones behind the live picture.",
                               0, nullptr},
      makeCloneweave,
      // The performer with its clones in the heat-map look (./orvan thumbnail makes it again).
      PluginThumbnail{cloneweave::thumbnailWidth, cloneweave::thumbnailHeight, cloneweave::thumbnailRgba}};
  return registration;
}

}  // namespace ffgl
