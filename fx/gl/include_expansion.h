// Textual includes for GLSL sources: the shared library behind "//#include common"
// and an effect's own texts behind markers of its choosing.
#pragma once

#include <string>
#include <string_view>

namespace fx {

// Replaces the first occurrence of `marker` (only those characters, not the rest of
// its line) by `includeText`. Later occurrences stay: they are GLSL line comments,
// and pasting a library twice would redefine its functions.
std::string expandInclude(std::string_view source, std::string_view marker, std::string_view includeText);

}  // namespace fx
