/*
 * Pins down fx::expandInclude by example: only the first occurrence of the marker's characters is
 * replaced, wherever it sits on a line. The include text goes in verbatim, and everything else
 * stays as it was, including later copies of the same marker and other markers.
 */
#include <gtest/gtest.h>

#include <string>

#include "fx/gl/include_expansion.h"

namespace {

TEST(ExpandInclude, ReplacesOnlyTheFirstMarkerCharacters) {
  const struct {
    const char* name;
    const char* source;
    const char* expected;
  } cases[] = {
      {"one marker", "#version 410 core\n//#include common\nvoid main() {}\n",
       "#version 410 core\nLIB\nvoid main() {}\n"},
      {"two markers", "#version 410 core\n//#include common\n//#include common\n",
       "#version 410 core\nLIB\n//#include common\n"},
      {"no marker", "#version 410 core\nvoid main() {}\n", "#version 410 core\nvoid main() {}\n"},
      {"rest of line kept", "//#include common // the library\nx", "LIB // the library\nx"},
      {"not at line start", "int a; //#include common\n", "int a; LIB\n"},
      {"other marker untouched", "//#include look\n//#include common\n", "//#include look\nLIB\n"},
      {"marker at the very end", "x\n//#include common", "x\nLIB"},
      {"empty source", "", ""},
  };
  for (const auto& c : cases) {
    // The marker is matched as plain characters, not as a whole line. In "rest of line kept", only
    // the marker's characters give way to LIB, so " // the library" stays behind it.
    EXPECT_EQ(fx::expandInclude(c.source, "//#include common", "LIB"), c.expected) << c.name;
  }
}

TEST(ExpandInclude, InsertsTheWholeIncludeTextVerbatim) {
  const std::string library = "// ---- lib ----\nfloat f() { return 1.0; }\n// ---- end ----\n";
  EXPECT_EQ(fx::expandInclude("a\n//#include look\nb\n", "//#include look", library), "a\n" + library + "\nb\n");
  // An empty include text still removes the marker and keeps the line ends on both sides, so "a",
  // a blank line and "b" remain.
  EXPECT_EQ(fx::expandInclude("a\n//#include look\nb\n", "//#include look", ""), "a\n\nb\n");
}

}  // namespace
