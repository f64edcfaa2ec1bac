#include "tools/isolation/worker_channel.h"

namespace ffgl_host {

namespace {

// Calls `put` with each byte of the framed line.
template <typename Fields, typename Put>
void frame(const Fields& fields, Put put) {
  bool first = true;
  for (const auto& field : fields) {
    if (!first) put('\t');
    first = false;
    for (const char c : field) {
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

}  // namespace

std::string channelLine(const std::vector<std::string>& fields) {
  std::string line;
  frame(fields, [&line](char c) { line += c; });
  return line;
}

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

bool ChannelReader::next(std::vector<std::string>& fields) {
  const std::size_t end = pending_.find('\n');
  if (end == std::string::npos) return false;
  fields = channelFields(pending_.substr(0, end));
  pending_.erase(0, end + 1);
  return true;
}

}  // namespace ffgl_host
