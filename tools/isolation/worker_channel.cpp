/*
 * Turns a worker's messages into framed bytes and back. `frame` escapes fields into one line,
 * which `channelLine` and `channelLineInto` collect and `channelFields` splits again.
 * `channelHeader` and `putHex` write the fixed 35-byte header, and `channelWord` and
 * `parseChannelWord` carry the channel's place and token on the command line. `ChannelReader`
 * buffers what arrives through `add`, and each `next` checks the header's token, sequence and
 * length, then cuts off one whole line. The first mismatch or overrun is recorded once and ends
 * all further reading.
 */
#include "tools/isolation/worker_channel.h"

#include <algorithm>
#include <cstdio>
#include <random>

namespace ffgl_host {

namespace {

// Calls `put` with each byte of the escaped line.
template <typename Fields, typename Put>
void frame(const Fields& fields, Put put) {
  bool first = true;
  for (const auto& field : fields) {
    if (!first) put('\t');
    first = false;
    for (const char c : field) {
      // Only these four bytes are escaped, so no field can put a raw tab or line end into the
      // line, and the reader's split stays unambiguous.
      const char escaped = c == '\\' ? '\\' : c == '\t' ? 't' : c == '\n' ? 'n' : c == '\r' ? 'r' : 0;
      if (escaped) {
        put('\\');
        put(escaped);
      } else {
        put(c);
      }
    }
  }
  put('\n');
}

constexpr char kDigits[] = "0123456789abcdef";

// Writes exactly `digits` lowercase digits, most significant first, so putHex(0x1f, 8) gives
// "0000001f".
void putHex(std::uint64_t value, int digits, char* into) {
  for (int i = digits - 1; i >= 0; --i, value >>= 4) into[i] = kDigits[value & 0xF];
}

// Takes lowercase hexadecimal only, the form putHex writes, so an uppercase digit or an empty text
// is false.
bool readHex(std::string_view text, std::uint64_t& value) {
  value = 0;
  if (text.empty()) return false;
  for (const char c : text) {
    const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    if (digit < 0) return false;
    value = value << 4 | static_cast<std::uint64_t>(digit);
  }
  return true;
}

// The first bytes of `bytes` as a reader can see them: printable ASCII as it is,
// anything else as \xNN.
std::string shown(std::string_view bytes) {
  constexpr std::size_t kShownBytes = 48;
  std::string text = "\"";
  for (std::size_t i = 0; i < bytes.size() && i < kShownBytes; ++i) {
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    // Quote and backslash are shown escaped too, so the quoted text cannot be read as ending
    // early.
    if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
      text += static_cast<char>(c);
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
      text += escaped;
    }
  }
  return text + (bytes.size() > kShownBytes ? "...\"" : "\"");
}

}  // namespace

std::string channelLine(const std::vector<std::string>& fields) {
  std::string line;
  frame(fields, [&line](char c) { line += c; });
  return line;
}

// Counts the whole length even past `size` and writes only what fits. With size 4, {"ab"} gives
// "ab\n" and 3, while {"abcd"} needs 5 and gives 0.
std::size_t channelLineInto(std::initializer_list<std::string_view> fields, char* buffer, std::size_t size) {
  std::size_t length = 0;
  frame(fields, [&](char c) {
    if (length < size) buffer[length] = c;
    ++length;
  });
  return length <= size ? length : 0;
}

std::vector<std::string> channelFields(const std::string& line) {
  std::vector<std::string> fields(1);
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '\t') {
      fields.emplace_back();
    } else if (c == '\\' && i + 1 < line.size()) {
      const char escaped = line[++i];
      fields.back() += escaped == 't' ? '\t' : escaped == 'n' ? '\n' : escaped == 'r' ? '\r' : escaped;
    } else {
      fields.back() += c;
    }
  }
  return fields;
}

// Layout: token at 0–15, a space at 16, sequence at 17–24, a space at 25, length at 26–33 and a
// line end at 34, which is 35 bytes in all.
void channelHeader(std::uint64_t token, std::uint32_t sequence, std::size_t length, char* header) {
  putHex(token, 16, header);
  header[16] = ' ';
  putHex(sequence, 8, header + 17);
  header[25] = ' ';
  putHex(length, 8, header + 26);
  header[34] = '\n';
}

std::uint64_t newChannelToken() {
  std::random_device source;
  // Zero is drawn again, because parseChannelWord refuses a zero token.
  std::uint64_t token = 0;
  while (token == 0) token = (std::uint64_t(source()) << 32) ^ source();
  return token;
}

std::string channelWord(std::uint64_t where, std::uint64_t token) {
  char hex[16];
  putHex(token, 16, hex);
  return std::to_string(where) + ":" + std::string(hex, 16);
}

bool parseChannelWord(const std::string& word, std::uint64_t& where, std::uint64_t& token) {
  const std::size_t colon = word.find(':');
  // The part after the colon must be exactly 16 characters and the part before it at least one,
  // all decimal digits.
  if (colon == std::string::npos || colon == 0 || word.size() - colon - 1 != 16) return false;
  where = 0;
  for (std::size_t i = 0; i < colon; ++i) {
    if (word[i] < '0' || word[i] > '9') return false;
    where = where * 10 + static_cast<std::uint64_t>(word[i] - '0');
  }
  return readHex(std::string_view(word).substr(colon + 1), token) && token != 0;
}

void ChannelReader::add(const char* bytes, std::size_t length) {
  // Once at fault, every later byte is ignored, so the first fault and its detail stay as found.
  if (fault_ != ChannelFault::None) return;
  // Counts every byte ever added, not just what is pending, so the 64 MB limit covers the worker's
  // whole say.
  total_ += length;
  if (total_ > kMostChannelBytes) {
    fail(ChannelFault::Flooded, "more than " + std::to_string(kMostChannelBytes >> 20) + " MB");
    return;
  }
  pending_.append(bytes, length);
}

void ChannelReader::fail(ChannelFault fault, const std::string& detail) {
  fault_ = fault;
  faultDetail_ = detail;
  pending_.clear();
}

bool ChannelReader::next(std::vector<std::string>& fields) {
  if (fault_ != ChannelFault::None || pending_.size() < kChannelHeaderBytes) {
    // What cannot begin a header fails at once, not once a header's worth came.
    if (fault_ == ChannelFault::None && !pending_.empty()) {
      char expected[kChannelHeaderBytes];
      channelHeader(token_, sequence_, 0, expected);
      // Only the token, sequence and their spaces (the first 26 bytes) are known in advance. The
      // length is not, so the expected header is built with 0 and compared only that far.
      const std::size_t known = std::min<std::size_t>(pending_.size(), 26);
      if (pending_.compare(0, known, expected, known) != 0) {
        fail(ChannelFault::Written, shown(pending_) + " where message " + std::to_string(sequence_) + " was due");
      }
    }
    return false;
  }
  const std::string_view header(pending_.data(), kChannelHeaderBytes);
  std::uint64_t token = 0, sequence = 0, length = 0;
  if (!readHex(header.substr(0, 16), token) || header[16] != ' ' || !readHex(header.substr(17, 8), sequence) ||
      header[25] != ' ' || !readHex(header.substr(26, 8), length) || header[34] != '\n' || token != token_ ||
      sequence != sequence_) {
    fail(ChannelFault::Written, shown(pending_) + " where message " + std::to_string(sequence_) + " was due");
    return false;
  }
  // Checked before waiting for the body, so a header that claims a huge length fails now and is
  // never buffered.
  if (length > kMostMessageBytes) {
    fail(ChannelFault::Flooded, "a message of " + std::to_string(length) + " bytes");
    return false;
  }
  if (pending_.size() < kChannelHeaderBytes + length) return false;
  const std::string_view message(pending_.data() + kChannelHeaderBytes, length);
  // One line, its line end last: escaping keeps line ends out of the fields.
  if (length == 0 || message.find('\n') != length - 1) {
    fail(ChannelFault::Written, "message " + std::to_string(sequence_) + " is not one line: " + shown(message));
    return false;
  }
  // The trailing line end is dropped before splitting, as channelFields expects.
  fields = channelFields(std::string(message.substr(0, length - 1)));
  pending_.erase(0, kChannelHeaderBytes + length);
  // The next header must then carry the next number, so a message replayed or skipped fails as
  // Written.
  ++sequence_;
  return true;
}

}  // namespace ffgl_host
