// The worker's channel as the checker reads it: only the worker's own messages, in
// frames of the run's token and in order, pass; anything else stops the reading
// at once, and a field keeps whatever bytes it holds.
#include "tools/isolation/worker_channel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ffgl_host {
namespace {

// A fixed run token; the reader accepts only frames that carry it, so a frame under kToken + 1 is
// refused.
constexpr std::uint64_t kToken = 0x0123456789abcdefULL;

// Prefixes the line with a header of kChannelHeaderBytes that carries token, sequence and the
// line's length. The header is no C string, so the string is built from its full array size.
std::string framed(std::uint64_t token, std::uint32_t sequence, const std::string& line) {
  char header[kChannelHeaderBytes];
  channelHeader(token, sequence, line.size(), header);
  return std::string(header, sizeof header) + line;
}

// Feeds the bytes in and drains every complete message. fields is reused, with each next() filling
// it for one message. Bytes of an unfinished message stay in the reader until a later add.
std::vector<std::vector<std::string>> readAll(ChannelReader& reader, const std::string& bytes) {
  reader.add(bytes.data(), bytes.size());
  std::vector<std::vector<std::string>> messages;
  std::vector<std::string> fields;
  while (reader.next(fields)) messages.push_back(fields);
  return messages;
}

TEST(WorkerChannel, PassesEveryByteOfAFieldThroughItsLine) {
  // Tabs and line ends are escaped; other control bytes, ESC and bytes of no
  // encoding travel as they are, inside a frame of known length.
  const std::vector<std::string> fields = {"finding", "Tab\there\x01" "and\x1b[31m\r\nred\\", std::string("\0\xff", 2)};
  ChannelReader reader(kToken);
  // Two frames, sequence 0 and 1, arrive in one add. Both come out in order, with no fault and no
  // bytes left over.
  const auto messages = readAll(reader, framed(kToken, 0, channelLine(fields)) + framed(kToken, 1, channelLine({"done"})));
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0], fields);
  EXPECT_EQ(messages[1], std::vector<std::string>{"done"});
  EXPECT_EQ(reader.fault(), ChannelFault::None);
  EXPECT_FALSE(reader.partial());
}

TEST(WorkerChannel, WaitsForTheRestOfAMessageCutAcrossReads) {
  const std::string bytes = framed(kToken, 0, channelLine({"stage", "drawing frame 3"}));
  // Cuts after one byte, after 20, right after the header and one byte short of the end. No
  // message appears until the rest arrives, and partial() reports the held bytes.
  for (std::size_t cut : {std::size_t(1), std::size_t(20), kChannelHeaderBytes, bytes.size() - 1}) {
    ChannelReader pieces(kToken);
    EXPECT_TRUE(readAll(pieces, bytes.substr(0, cut)).empty()) << cut;
    EXPECT_TRUE(pieces.partial()) << cut;
    EXPECT_EQ(readAll(pieces, bytes.substr(cut)).size(), 1u) << cut;
    EXPECT_EQ(pieces.fault(), ChannelFault::None) << cut;
  }
}

// The bytes fed between a good sequence-0 message and an otherwise good sequence-1 message.
struct Garbled {
  const char* what;
  std::string bytes;  // after one good message
  ChannelFault fault;
};

TEST(WorkerChannel, StopsAtTheFirstThingThatIsNotTheWorkersNextMessage) {
  const std::string line = channelLine({"done"});
  const Garbled cases[] = {
      {"a line as the channel once carried it", "done\n", ChannelFault::Written},
      {"one byte that can begin no header", "x", ChannelFault::Written},
      {"another run's token", framed(kToken + 1, 1, line), ChannelFault::Written},
      {"a message again", framed(kToken, 0, line), ChannelFault::Written},
      {"a message skipped", framed(kToken, 2, line), ChannelFault::Written},
      {"two lines in one message", framed(kToken, 1, "done\ndone\n"), ChannelFault::Written},
      {"a message with no line end", framed(kToken, 1, "done"), ChannelFault::Written},
      {"a message over the limit", framed(kToken, 1, std::string(kMostMessageBytes + 1, 'x')),
       ChannelFault::Flooded},
  };
  for (const Garbled& garbled : cases) {
    ChannelReader reader(kToken);
    const auto messages = readAll(reader, framed(kToken, 0, channelLine({"call", "17"})) + garbled.bytes +
                                              framed(kToken, 1, line));
    // Only the first message comes out. After a fault, even the valid sequence-1 frame that
    // follows is not read, and faultDetail is not empty. A repeat, a gap, a foreign token and a
    // frame without exactly one line ending in its line end are Written; an oversize frame is
    // Flooded.
    EXPECT_EQ(messages.size(), 1u) << garbled.what;
    EXPECT_EQ(reader.fault(), garbled.fault) << garbled.what;
    EXPECT_FALSE(reader.faultDetail().empty()) << garbled.what;
  }
}

TEST(WorkerChannel, EndsAFloodAtItsStatedLimit) {
  ChannelReader reader(kToken);
  const std::string message = framed(kToken, 0, channelLine({"note", std::string(kMostMessageBytes / 2, 'x')}));
  std::uint64_t sent = 0;
  std::vector<std::string> fields;
  // Sends valid, in-sequence messages of about half the message limit until the reader faults, so
  // only the channel's total limit can stop it.
  for (std::uint32_t sequence = 0; reader.fault() == ChannelFault::None; ++sequence) {
    // Dropping the first kChannelHeaderBytes strips the sequence-0 header, so the same line is
    // reframed under each sequence.
    const std::string bytes = framed(kToken, sequence, message.substr(kChannelHeaderBytes));
    reader.add(bytes.data(), bytes.size());
    sent += bytes.size();
    while (reader.next(fields)) {
    }
  }
  EXPECT_EQ(reader.fault(), ChannelFault::Flooded);
  // The flood is declared only after kMostChannelBytes have passed, and within two messages of
  // that limit.
  EXPECT_GT(sent, kMostChannelBytes);
  EXPECT_LT(sent, kMostChannelBytes + 2 * message.size());
}

TEST(WorkerChannel, NamesItsDescriptorAndTokenInOneWord) {
  std::uint64_t where = 0, token = 0;
  ASSERT_TRUE(parseChannelWord(channelWord(1023, kToken), where, token));
  EXPECT_EQ(where, 1023u);
  EXPECT_EQ(token, kToken);
  // Refused words: no colon, an empty token, an empty descriptor, a non-digit descriptor,
  // uppercase hex, the all-zero token and a 15-digit token.
  for (const char* bad : {"3", "1023:", ":0123456789abcdef", "x:0123456789abcdef", "3:0123456789ABCDEF",
                          "3:0000000000000000", "3:0123456789abcde"}) {
    EXPECT_FALSE(parseChannelWord(bad, where, token)) << bad;
  }
  // Two calls in a row must give different tokens.
  EXPECT_NE(newChannelToken(), newChannelToken());
}

}  // namespace
}  // namespace ffgl_host
