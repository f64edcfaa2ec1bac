/*
 * Makes any bytes printable report text: well-formed UTF-8 passes through, a byte that starts no
 * well-formed sequence is taken as Latin-1 and re-encoded, and control characters are shown as
 * \xNN. reportText keeps newlines, while reportLine escapes them too so the result stays on one
 * line.
 */
#include "tools/ffgl-host/check/report_text.h"

#include <cstdint>
#include <cstdio>

namespace ffgl_host {

namespace {

void appendEscaped(std::string& out, unsigned char byte) {
  char text[8];
  // Byte 0x1B becomes the four characters \x1B.
  std::snprintf(text, sizeof text, "\\x%02X", byte);
  out += text;
}

// UTF-8 encoding by code-point range; 0xE9 becomes C3 A9.
void appendCodePoint(std::string& out, std::uint32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// The length of the well-formed UTF-8 sequence at `at` (no overlong form, no
// surrogate, nothing past U+10FFFF) and its code point; 0 when there is none.
std::size_t utf8Sequence(const std::string& bytes, std::size_t at, std::uint32_t& code) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const unsigned char lead = byte(at);
  std::size_t length;
  std::uint32_t smallest;
  // Lead bytes C0 and C1 (only overlong forms) and F5 and above (past U+10FFFF) are refused here.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, smallest = 0x80, code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, smallest = 0x800, code = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, smallest = 0x10000, code = lead & 0x07;
  } else {
    return 0;
  }
  if (at + length > bytes.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (byte(at + i) & 0x3F);
  }
  // Rejects overlong forms the lead byte allows, e.g. E0 80 80 gives 0, below 0x800.
  if (code < smallest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

// Tab is always kept, newline only when lineEndsKept; carriage return, the other C0 and C1
// controls, DEL, U+FFFE and U+FFFF are escaped.
bool shownEscaped(std::uint32_t code, bool lineEndsKept) {
  return (code < 0x20 && !(code == '\n' && lineEndsKept) && code != '\t') || (code >= 0x7F && code <= 0x9F) || code == 0xFFFE ||
         code == 0xFFFF;
}

std::string escaped(const std::string& bytes, bool lineEndsKept) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t at = 0; at < bytes.size();) {
    std::uint32_t code = static_cast<unsigned char>(bytes[at]);
    std::size_t length = code < 0x80 ? 1 : utf8Sequence(bytes, at, code);
    if (length == 0) {
      // A lone 0xE9 is written as C3 A9; a lone 0x85 is a C1 control and becomes \x85.
      code = static_cast<unsigned char>(bytes[at]);  // Latin-1: the byte is the code point
      length = 1;
      if (shownEscaped(code, lineEndsKept)) {
        appendEscaped(out, static_cast<unsigned char>(code));
      } else {
        appendCodePoint(out, code);
      }
    } else if (shownEscaped(code, lineEndsKept)) {
      // A well-formed sequence for an escaped code point is shown byte by byte: U+0085 as C2 85
      // gives \xC2\x85.
      for (std::size_t i = 0; i < length; ++i) appendEscaped(out, static_cast<unsigned char>(bytes[at + i]));
    } else {
      out.append(bytes, at, length);
    }
    at += length;
  }
  return out;
}

}  // namespace

std::string reportText(const std::string& bytes) { return escaped(bytes, true); }

std::string reportLine(const std::string& bytes) { return escaped(bytes, false); }

}  // namespace ffgl_host
