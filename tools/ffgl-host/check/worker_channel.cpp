/*
 * Turns a list of text fields into one tab-separated line ending in a newline and back, escaping
 * backslash, tab, newline and carriage return so no field can split a line or a field.
 * ChannelReader hands out complete lines from its pending text one at a time.
 */
#include "tools/ffgl-host/check/worker_channel.h"

namespace ffgl_host {

std::string channelLine(const std::vector<std::string>& fields) {
  std::string line;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) line += '\t';
    for (const char c : fields[i]) {
      switch (c) {
        case '\\':
          line += "\\\\";
          break;
        case '\t':
          line += "\\t";
          break;
        case '\n':
          line += "\\n";
          break;
        case '\r':
          line += "\\r";
          break;
        default:
          line += c;
      }
    }
  }
  return line + '\n';
}

std::vector<std::string> channelFields(const std::string& line) {
  // Starts with one empty field, so an empty line gives one empty field and each tab opens
  // another.
  std::vector<std::string> fields(1);
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '\t') {
      fields.emplace_back();
    } else if (c == '\\' && i + 1 < line.size()) {
      const char escaped = line[++i];
      // An unknown escape keeps its character ("\x" gives "x"); a backslash as the last character
      // is kept as it is.
      fields.back() += escaped == 't' ? '\t' : escaped == 'n' ? '\n' : escaped == 'r' ? '\r' : escaped;
    } else {
      fields.back() += c;
    }
  }
  return fields;
}

bool ChannelReader::next(std::vector<std::string>& fields) {
  const std::size_t end = pending_.find('\n');
  // A line without its newline yet stays pending until more text arrives.
  if (end == std::string::npos) return false;
  fields = channelFields(pending_.substr(0, end));
  pending_.erase(0, end + 1);
  return true;
}

}  // namespace ffgl_host
