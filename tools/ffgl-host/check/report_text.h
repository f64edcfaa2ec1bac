// What a module answers (names, texts, what it prints) is bytes in whatever
// encoding its author used, often Latin-1 or Windows-1252 on Windows, sometimes
// garbage. Every report carries it as valid UTF-8 that any XML or JSON parser
// accepts, by one rule: valid UTF-8 is kept; any other byte is read as Latin-1
// and converted; control characters (but line breaks and tabs), DEL, the C1
// controls and the two noncharacters XML forbids are shown as \xNN, one per byte.
// A finding's text is one line in every report, so that no name a module answers
// can end it and start a line of the report's own.
#pragma once

#include <string>

namespace ffgl_host {

std::string reportText(const std::string& bytes);
// The same with line ends shown as \x0A too.
std::string reportLine(const std::string& bytes);

}  // namespace ffgl_host
