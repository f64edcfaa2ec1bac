// Numbers as a report writes them, whatever locale the process is in: a module may
// call setlocale (a German one writes 0.7 as "0,7") in the process it shares with
// the host's code, and printf follows it.
#pragma once

#include <charconv>
#include <string>

namespace hosting {

// As printf's "%g": six significant digits, "0.7", "1e-05".
inline std::string numberText(double value) {
  char text[32];
  const std::to_chars_result end = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 6);
  return std::string(text, end.ptr);
}

// As printf's "%.*f": "2.35" for (2.345, 2).
inline std::string fixedText(double value, int decimals) {
  char text[64];
  const std::to_chars_result end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
  return end.ec == std::errc() ? std::string(text, end.ptr) : numberText(value);
}

}  // namespace hosting
