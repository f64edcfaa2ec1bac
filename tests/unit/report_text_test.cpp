// The one rule by which check carries a module's bytes into its reports: valid
// UTF-8 kept, any other byte read as Latin-1, controls shown as \xNN; the result
// is always UTF-8 that XML 1.0 and JSON accept.
#include "tools/ffgl-host/check/report_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Case {
  const char* label;
  std::string bytes;
  std::string shown;
};

const Case kCases[] = {
    {"plain text stays", "Amount 0.5 <&>", "Amount 0.5 <&>"},
    {"line breaks and tabs stay", "a\nb\tc", "a\nb\tc"},
    {"valid UTF-8 stays", "Caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xa5", "Caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xa5"},
    {"Latin-1 is converted", "Caf\xe9 Cr\xe8me", "Caf\xc3\xa9 Cr\xc3\xa8me"},
    {"controls, DEL and a NUL are escaped", std::string("a\x01\x1b\r\x7f\0z", 7), "a\\x01\\x1B\\x0D\\x7F\\x00z"},
    {"Latin-1 C1 controls are escaped", "\x80\x9f\xa0", "\\x80\\x9F\xc2\xa0"},
    {"UTF-8 C1 controls are escaped byte by byte", "\xc2\x85", "\\xC2\\x85"},
    {"noncharacters XML forbids are escaped", "\xef\xbf\xbe\xef\xbf\xbf", "\\xEF\\xBF\\xBE\\xEF\\xBF\\xBF"},
    {"a cut sequence is Latin-1", "\xe2\x82", "\xc3\xa2\\x82"},
    {"an overlong form is Latin-1", "\xc0\xaf", "\xc3\x80\xc2\xaf"},
    {"a surrogate is Latin-1", "\xed\xa0\x80", "\xc3\xad\xc2\xa0\\x80"},
    {"past U+10FFFF is Latin-1", "\xf4\x90\x80\x80", "\xc3\xb4\\x90\\x80\\x80"},
};

TEST(ReportText, CarriesAnyBytesAsValidUtf8ByOneRule) {
  for (const Case& c : kCases) EXPECT_EQ(ffgl_host::reportText(c.bytes), c.shown) << c.label;
}

}  // namespace
