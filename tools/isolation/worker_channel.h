// What a worker tells the checker on a channel of its own, apart from whatever the
// module writes to the standard streams: one message per line, its fields split by
// tabs, each field escaped (backslash, tab, line end, carriage return) so that a
// name of any bytes a module answers passes unchanged.
//   finding OUTCOME PRINT TEXT DETAIL   a line of the report
//   note TEXT                           a line printed as is (the verbose listings)
//   stage TEXT                          the host work under way, empty when none
//   call CODE / returned CODE           around every plugMain call
//   result KEY VALUE                    what a later section needs to know
//   done                                the section is complete
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace ffgl_host {

// The fields as one line, line end included.
std::string channelLine(const std::vector<std::string>& fields);
// The same written into `buffer` without allocating (a worker says what it does
// between a deleted instance and the call that uses it, when the freed memory must
// stay as the module left it); its length, or 0 when it does not fit.
std::size_t channelLineInto(std::initializer_list<std::string_view> fields, char* buffer, std::size_t size);
// A line (without its line end) back as its fields.
std::vector<std::string> channelFields(const std::string& line);

// Cuts complete lines off the front of what has come so far.
class ChannelReader {
 public:
  void add(const char* bytes, std::size_t length) { pending_.append(bytes, length); }
  // False when no complete line is left.
  bool next(std::vector<std::string>& fields);

 private:
  std::string pending_;
};

}  // namespace ffgl_host
