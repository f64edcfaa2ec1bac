/*
 * Pastes the include text in place of the first marker found; a source without the marker comes
 * back unchanged.
 */
#include "fx/gl/include_expansion.h"

namespace fx {

std::string expandInclude(std::string_view source, std::string_view marker, std::string_view includeText) {
  std::string text(source);
  const std::size_t at = text.find(marker);
  if (at != std::string::npos) {
    text.replace(at, marker.size(), includeText);
  }
  return text;
}

}  // namespace fx
