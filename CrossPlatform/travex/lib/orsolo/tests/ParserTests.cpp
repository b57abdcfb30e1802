/*
 * Drives Parser with hand-built frames and checks what it hands over, what it keeps between reads
 * and which errors it raises. FrameBytes builds the bytes, Feed passes them to a parser that must
 * consume them all, and RecordingHandler keeps the resulting frames for the assertions. A parser
 * carries its progress from one call to the next, so the order of feeds matters within a test.
 * ErrorOf serves input that must be refused. The last test goes through Packet::Get instead, with
 * ids that have no registered class.
 */
#include <gtest/gtest.h>

#include "CrossPlatform/travex/lib/orsolo/src/Parser.h"
#include "CrossPlatform/travex/lib/orsolo/tests/PacketCases.h"

namespace corvane::orsolo {
namespace {

using namespace testing;

struct Frame {
  PacketHeader header;
  std::vector<uint8_t> payload;
};

class RecordingHandler : public Parser::PacketHandler {
 public:
  void HandlePacket(const PacketHeader& header, net::Buffer payload) override {
    // Copies the payload, because the buffer passed in ends with this call while the assertions
    // run later.
    frames.push_back({header, {payload.Readable().begin(), payload.Readable().end()}});
  }
  std::vector<Frame> frames;
};

// Writes the six header words in wire order and then the payload, whose real length fills the last
// word. "aa" gives 24 + 1 = 25 bytes. Tests that need a wrong header patch the result.
std::vector<uint8_t> FrameBytes(uint32_t id, const std::string& payloadHex, uint32_t keyMarker = 0xFFFFFFFF) {
  std::vector<uint8_t> payload = Hex(payloadHex);
  net::Buffer frame(24 + payload.size());
  for (uint32_t word : {PacketHeader::kMagic, 1u, id, 0xFFFFFFFFu, keyMarker, static_cast<uint32_t>(payload.size())}) {
    frame.WriteU32(word);
  }
  frame.WriteBytes(payload);
  return {frame.Readable().begin(), frame.Readable().end()};
}

void Feed(Parser& parser, RecordingHandler& handler, std::span<const uint8_t> bytes) {
  net::Buffer input = net::Buffer::FromBytes(bytes);
  parser.HandleBuffer(input, handler);
  // The parser must take every byte, even of an unfinished frame, because the input buffer is gone
  // after this call.
  EXPECT_EQ(input.GetDataAvailableForReading(), 0u);
}

// Returns an empty string when nothing was thrown, so comparing with a message also catches input
// that was wrongly accepted. Frames handed over before the error are dropped.
std::string ErrorOf(Parser& parser, std::span<const uint8_t> bytes) {
  RecordingHandler handler;
  net::Buffer input = net::Buffer::FromBytes(bytes);
  try {
    parser.HandleBuffer(input, handler);
  } catch (const net::Exception& e) {
    return e.GetMessage();
  }
  return "";
}

TEST(ParserTest, AFrameInPiecesOfAnySizeYieldsTheSameFrame) {
  std::vector<uint8_t> frame = FrameBytes(12, "00000001 0102030405060708090a");
  // The frame is 24 + 14 = 38 bytes long. Pieces of 23 stop one byte short of the header's end and
  // pieces of 25 run one byte into the payload; the small ones also split single words.
  for (size_t piece : {1u, 2u, 3u, 5u, 7u, 23u, 25u}) {
    Parser parser;
    RecordingHandler handler;
    for (size_t at = 0; at < frame.size(); at += piece) {
      Feed(parser, handler, std::span(frame).subspan(at, std::min(piece, frame.size() - at)));
    }
    ASSERT_EQ(handler.frames.size(), 1u) << piece;
    EXPECT_EQ(handler.frames[0].header.id, 12u);
    EXPECT_EQ(handler.frames[0].header.payloadSize, 14u);
    EXPECT_EQ(handler.frames[0].header.keyMarker, 0xFFFFFFFFu);
    EXPECT_EQ(ToHex(handler.frames[0].payload), "000000010102030405060708090a") << piece;
    // State 0 means that the parser is between frames.
    EXPECT_EQ(parser.GetState(), 0u);
  }
}

TEST(ParserTest, HandsOverEveryCompleteFrameOfAReadInOrder) {
  std::vector<uint8_t> bytes = FrameBytes(11, "aa");
  std::vector<uint8_t> second = FrameBytes(13, "bbbb", 0);
  std::vector<uint8_t> third = FrameBytes(6, "cccccc");
  bytes.insert(bytes.end(), second.begin(), second.end());
  // Only 3 bytes of the third frame go in, not even its whole magic, so the parser has to keep
  // part of a word until the next read.
  bytes.insert(bytes.end(), third.begin(), third.begin() + 3);
  Parser parser;
  RecordingHandler handler;
  Feed(parser, handler, bytes);
  ASSERT_EQ(handler.frames.size(), 2u);
  EXPECT_EQ(handler.frames[0].header.id, 11u);
  EXPECT_EQ(handler.frames[1].header.id, 13u);
  EXPECT_EQ(handler.frames[1].header.keyMarker, 0u);
  Feed(parser, handler, std::span(third).subspan(3));
  ASSERT_EQ(handler.frames.size(), 3u);
  EXPECT_EQ(ToHex(handler.frames[2].payload), "cccccc");
}

TEST(ParserTest, RefusesBadHeadersAndStartsOver) {
  auto withWord = [](size_t index, uint32_t value) {
    std::vector<uint8_t> frame = FrameBytes(12, "00");
    // Writes the value with its high byte first, as the header has it: withWord(1, 2) sets bytes 4
    // to 7 to 00 00 00 02.
    for (int b = 0; b < 4; ++b) frame[4 * index + b] = static_cast<uint8_t>(value >> (24 - 8 * b));
    return frame;
  };
  // Version 1 is the only one accepted, and the size is refused on both sides of its range, 0 and
  // 10485760. The largest 32-bit value is there because it would turn negative if it were treated
  // as signed.
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* message;
  } cases[] = {
      {"magic", withWord(0, 0x46415254), "Received an unrecognized packet (packetHeader.magic: 1178686036)."},
      {"version 2", withWord(1, 2), "Received an unrecognized packet (packetHeader.version: 2)."},
      {"version 0", withWord(1, 0), "Received an unrecognized packet (packetHeader.version: 0)."},
      {"payload size 0", withWord(5, 0), "Invalid payload size: 0."},
      {"payload size 10485760", withWord(5, 10485760), "Invalid payload size: 10485760."},
      {"payload size 4294967295", withWord(5, 0xFFFFFFFF), "Invalid payload size: 4294967295."},
  };
  for (const auto& c : cases) {
    Parser parser;
    EXPECT_EQ(ErrorOf(parser, c.bytes), c.message) << c.name;
    EXPECT_EQ(parser.GetState(), 0u) << c.name;
    // Nothing of the bad frame is left: a good frame parses next.
    RecordingHandler handler;
    Feed(parser, handler, FrameBytes(13, "01"));
    EXPECT_EQ(handler.frames.size(), 1u) << c.name;
  }
}

TEST(ParserTest, AcceptsTheLargestPayloadWithoutAllocatingItUpFront) {
  // The empty payload leaves a size of 0, which would be refused, so the next line overwrites the
  // size word.
  std::vector<uint8_t> header = FrameBytes(12, "");
  header[20] = 0x00, header[21] = 0x9F, header[22] = 0xFF, header[23] = 0xFF;  // 10485759
  Parser parser;
  RecordingHandler handler;
  Feed(parser, handler, header);
  // All six header words are in and the parser waits for the payload.
  EXPECT_EQ(parser.GetState(), 6u);
  Feed(parser, handler, std::vector<uint8_t>(10485759, 0x5A));
  ASSERT_EQ(handler.frames.size(), 1u);
  EXPECT_EQ(handler.frames[0].payload.size(), 10485759u);
}

TEST(ParserTest, ALowerBoundRefusesLargerPayloadsBeforeTheyArrive) {
  // The tunnel's bound until its handshake is done: at most 65,536 bytes.
  Parser parser(65537);
  std::vector<uint8_t> frame = FrameBytes(4, std::string(2 * 65536, 'a'));
  RecordingHandler handler;
  Feed(parser, handler, frame);
  EXPECT_EQ(handler.frames.size(), 1u);
  std::vector<uint8_t> larger = FrameBytes(4, std::string(2 * 65537, 'a'));
  // Only the 24 header bytes are given, which shows that the refusal rests on the stated size
  // alone.
  EXPECT_EQ(ErrorOf(parser, std::span(larger).first(24)), "Invalid payload size: 65537.");
  parser.SetMaxPayloadSize(PacketHeader::kMaxPayloadSize);
  // The refusal has reset the parser, so the frame is fed again from its first header byte and now
  // passes under the higher bound.
  Feed(parser, handler, larger);
  EXPECT_EQ(handler.frames.size(), 2u);
}

TEST(ParserTest, SingleShotFormStartsFromTheBeginningAndLeavesTheRest) {
  std::vector<uint8_t> bytes = FrameBytes(3, "0102");
  bytes.push_back(0xEE);
  // The header is big-endian whatever the buffer is set to. Read as little-endian, the magic would
  // not match; the parser must also put the buffer's own setting back, as checked below.
  net::Buffer input = net::Buffer::FromBytes(bytes, net::Endianness::kLittle);
  Parser parser;
  PacketHeader header;
  net::Buffer payload;
  ASSERT_TRUE(parser.HandleBuffer(input, header, payload));
  EXPECT_EQ(header.id, 3u);
  EXPECT_EQ(ToHex(payload.Readable()), "0102");
  EXPECT_EQ(input.GetDataAvailableForReading(), 1u);
  EXPECT_EQ(input.GetEndianness(), net::Endianness::kLittle);
  // One byte short of a header is reported as false, not as an error. The same parser is used
  // again after a finished frame.
  net::Buffer partial = net::Buffer::FromBytes(std::span(bytes).first(23));
  EXPECT_FALSE(parser.HandleBuffer(partial, header, payload));
}

TEST(ParserTest, AnUnregisteredIdNamesTheWholeHeader) {
  // Fills the table of packet classes first, so that the lookups below fail because of these ids
  // and not because the table is empty.
  Packets::StaticInit();
  for (uint32_t id : {0u, 14u, 1027u, 1028u, 1029u, 4096u}) {
    std::vector<uint8_t> frame = FrameBytes(id, "00000001 00");
    try {
      Packet::Get(frame.data(), static_cast<uint32_t>(frame.size()));
      ADD_FAILURE() << id;
    } catch (const net::Exception& e) {
      // The magic appears in decimal, and the size of 5 is the 4 version bytes plus one more.
      EXPECT_EQ(e.GetMessage(), "Unable to locate handler for packet: magic = 1178686035, version = 1, id = " +
                                    std::to_string(id) + ", payloadSize = 5.");
    }
  }
}

}  // namespace
}  // namespace corvane::orsolo
