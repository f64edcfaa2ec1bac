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
//
// Each line travels in a frame of known length, behind a header that carries the
// run's token (a random number the checker hands the worker alone) and the
// message's sequence number:
//   TOKEN SEQUENCE LENGTH\n   16, 8 and 8 hexadecimal digits, then LENGTH bytes
// so that bytes a module writes into the channel by accident (a log line, a
// descriptor it took for its own) never read as the worker's, whatever they hold.
#pragma once

#include <cstdint>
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

constexpr std::size_t kChannelHeaderBytes = 35;
// A message longer than this, or more than this much from one worker in all, is a
// flood: the worker is ended. The longest a worker says is a finding with its
// detail (a few kilobytes); a run of 10000 parameters with a note each says a few
// megabytes.
constexpr std::size_t kMostMessageBytes = std::size_t(1) << 20;
constexpr std::uint64_t kMostChannelBytes = std::uint64_t(64) << 20;

// Writes the header of message `sequence` of `length` bytes into `header`
// (kChannelHeaderBytes), without allocating.
void channelHeader(std::uint64_t token, std::uint32_t sequence, std::size_t length, char* header);

// A fresh token for one worker's run.
std::uint64_t newChannelToken();
// The worker's last command-line word: where its channel is (a descriptor or a
// handle) and its token, "1023:0123456789abcdef"; parsing it is false when `word`
// is no such word.
std::string channelWord(std::uint64_t where, std::uint64_t token);
bool parseChannelWord(const std::string& word, std::uint64_t& where, std::uint64_t& token);

enum class ChannelFault {
  None,
  Written,  // bytes that are not the worker's messages, in order: the module wrote into the channel
  Closed,   // the worker found its channel closed, or another file on its descriptor
  Flooded,  // a message or a worker's whole say over the stated limits
};

// Cuts the worker's messages off the front of what has come so far, and stops at
// the first thing that is not one.
class ChannelReader {
 public:
  ChannelReader() = default;
  explicit ChannelReader(std::uint64_t token) : token_(token) {}
  void add(const char* bytes, std::size_t length);
  // False when no complete message is left, or the channel is at fault.
  bool next(std::vector<std::string>& fields);
  ChannelFault fault() const { return fault_; }
  // What was found instead of a message, printable: "\"done\\n\" where a header was due".
  const std::string& faultDetail() const { return faultDetail_; }
  // Bytes of a message not yet complete: at the worker's end, a message cut off.
  bool partial() const { return !pending_.empty(); }

 private:
  void fail(ChannelFault fault, const std::string& detail);

  std::uint64_t token_ = 0;
  std::uint32_t sequence_ = 0;
  std::uint64_t total_ = 0;
  std::string pending_;
  ChannelFault fault_ = ChannelFault::None;
  std::string faultDetail_;
};

}  // namespace ffgl_host
