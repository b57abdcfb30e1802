/*
 * Checks the packet format between host and client by running `encode` and `decode` against each
 * other and against literal bytes. Round trips alone would miss an error made the same way in both
 * directions, so other tests pin the exact layout: an 8-byte header with a little-endian sequence
 * number, then a body set by the kind in byte 0. The rest cover refused packets and the socket
 * names that identify a driver and its device.
 */
#include "CorvBrivelDriver/host/DriverHostMessages.h"

#include <gtest/gtest.h>

namespace driverhost {
namespace {

TEST(DriverHostMessages, EveryKindRoundTrips) {
  driverclient::Record record = driverclient::makeRecord(51, 99, std::vector<uint8_t>{1, 2, 3});
  // The values sit on the edges: 16 scalars and 64 structure bytes are the largest call accepted,
  // the all-ones scalar needs its full 64 bits, and -3 needs a signed result.
  const Message messages[] = {
      Call{7, 0, {}, {}},
      Call{8, 19, {1, 0xFFFFFFFFFFFFFFFFull, 0, 2}, {}},
      Call{9, 6, {}, std::vector<uint8_t>(32, 0xAB)},
      Call{10, 13, std::vector<uint64_t>(16, 5), std::vector<uint8_t>(64, 1)},
      Reply{7, 0, {2}},
      Reply{8, -3, {}},
      RecordMessage{record},
  };
  for (const auto& message : messages) {
    const auto packet = encode(message);
    ASSERT_TRUE(packet);
    std::string error;
    const auto back = decode(*packet, &error);
    // ASSERT leaves the test here, so the dereference below never meets an empty result.
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(*back, message);
  }
}

TEST(DriverHostMessages, TheWireBytesOfACall) {
  // Four different sequence bytes make the byte order visible: 0x01020304 must come out as 4, 3,
  // 2, 1. The whole packet is 24 bytes: header 8, call fields 8, one scalar 8.
  const auto packet = encode(Call{0x01020304, 5, {0x6110}, {}});
  const std::vector<uint8_t> expected = {1, 1, 0, 0, 4, 3, 2, 1,  // header
                                         5, 0, 0, 0, 1, 0, 0, 0,  // selector, one scalar, no structure
                                         0x10, 0x61, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(*packet, expected);
}

// Each kind's bytes as the layout above gives them, and their reading back.
TEST(DriverHostMessages, TheWireBytesOfEachKind) {
  driverclient::Record record{};
  // Neighbouring bytes differ, so a shifted or swapped record cannot compare equal.
  for (size_t i = 0; i < record.size(); ++i) record[i] = static_cast<uint8_t>(0xC0 + i);
  std::vector<uint8_t> recordPacket = {3, 1, 0, 0, 0, 0, 0, 0};  // kind 3, format 1, sequence 0
  recordPacket.insert(recordPacket.end(), record.begin(), record.end());
  const struct {
    const char* name;
    Message message;
    std::vector<uint8_t> bytes;
  } rows[] = {
      {"a call with a structure", Call{7, 6, {}, {0xAA, 0xBB}},
       {1, 1, 0, 0, 7, 0, 0, 0,  // header
        6, 0, 0, 0, 0, 0, 2, 0,  // selector 6, no scalar, a structure of 2
        0xAA, 0xBB}},
      {"a successful reply with two scalars", Reply{0x0A0B0C0D, 0, {1, 0x8000000000000002ull}},
       {2, 1, 0, 0, 0x0D, 0x0C, 0x0B, 0x0A,  // header: the call's sequence
        0, 0, 0, 0, 2, 0, 0, 0,              // result 0, two scalars, 2 bytes zero
        1, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0x80}},
      {"a failed reply", Reply{9, -3, {}}, {2, 1, 0, 0, 9, 0, 0, 0, 0xFD, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}},
      {"a record", RecordMessage{record}, recordPacket},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const auto packet = encode(row.message);
    ASSERT_TRUE(packet);
    EXPECT_EQ(*packet, row.bytes);
    std::string error;
    // Decodes the literal bytes rather than `packet`, so reading is checked independently of what
    // `encode` produced.
    const auto back = decode(row.bytes, &error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(*back, row.message);
  }
}

TEST(DriverHostMessages, MalformedPacketsAreNoMessages) {
  // Valid packets to damage, one property per case. Bytes 12 and 14 of the call hold its scalar
  // count and structure size; byte 12 of the reply holds its scalar count.
  auto call = *encode(Call{1, 6, {1, 2}, {9, 9}});
  auto reply = *encode(Reply{1, 0, {4}});
  auto record = *encode(RecordMessage{});
  struct Case {
    const char* what;
    std::vector<uint8_t> packet;
  } cases[] = {
      {"empty", {}},
      {"header only, cut", {1, 1, 0, 0}},
      {"unknown kind", {9, 1, 0, 0, 0, 0, 0, 0}},
      {"unknown format", {1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"call one byte short", {call.begin(), call.end() - 1}},
      {"call one byte long", [&] { auto p = call; p.push_back(0); return p; }()},
      {"call claims 17 scalars", [&] { auto p = call; p[12] = 17; return p; }()},
      {"call claims a 65-byte structure", [&] { auto p = call; p[14] = 65; return p; }()},
      {"reply one byte short", {reply.begin(), reply.end() - 1}},
      {"reply claims 17 scalars", [&] { auto p = reply; p[12] = 17; return p; }()},
      {"record short", {record.begin(), record.end() - 1}},
      {"record long", [&] { auto p = record; p.push_back(0); return p; }()},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(decode(c.packet, &error)) << c.what;
    // A refusal must also give its reason.
    EXPECT_FALSE(error.empty()) << c.what;
  }
  // One past each limit, 17 scalars or 65 bytes, yields no packet at all rather than a shortened
  // one.
  EXPECT_FALSE(encode(Call{1, 13, std::vector<uint64_t>(17), {}}));
  EXPECT_FALSE(encode(Call{1, 13, {}, std::vector<uint8_t>(65)}));
}

TEST(DriverHostMessages, SocketNamesCarryDriverAndDevice) {
  const std::string name = socketName("CorvaneQBBTHIDDriver_LegacyMouseB", "0005:2B89:B010.0001");
  EXPECT_EQ(name, "CorvaneQBBTHIDDriver_LegacyMouseB.0005:2B89:B010.0001.sock");
  // The device id contains a dot itself, so the driver name has to end at the first dot, not the
  // last.
  const auto identity = parseSocketName(name);
  ASSERT_TRUE(identity);
  EXPECT_EQ(identity->driverName, "CorvaneQBBTHIDDriver_LegacyMouseB");
  EXPECT_EQ(identity->hidId, "0005:2B89:B010.0001");
  // Both parts must be non-empty and the ending exactly `.sock`: `x.sock` has no device id,
  // `.0005.sock` no driver.
  for (const char* bad : {"", ".sock", "x.sock", ".0005.sock", "Driver..sock", "Driver.0005:1.socket"}) {
    EXPECT_FALSE(parseSocketName(bad)) << bad;
  }
}

}  // namespace
}  // namespace driverhost
