/*
 * Pairs a sample of each packet class with the hex its body must serialize to, so that tests can
 * hold the encoder to bytes it had no part in making. AllPacketCases joins short hex pieces
 * (triple, host id, GUID, carried buffer) into whole bodies, while the Sample functions supply the
 * matching objects. A piece and its object have to change together, since only the tests that
 * compare them tie the two. PlainHeaderHex gives the frame header that goes before the version
 * word and such a body.
 */
#pragma once
// One sample of every packet class with its body as the catalogue lays it out, written
// out by hand: the device 0x2B894082 (the build's vendor id and a made-up product), serial
// 0x1234ABCD, channel 1, the host "host-a", the GUID 00112233..., the carried bytes "abc".

#include <functional>
#include <string>
#include <vector>

#include "CrossPlatform/travex/lib/orsolo/src/Packets.h"
#include "Platform/net/tests/HexBytes.h"

namespace corvane::orsolo::testing {

using net::testing::Hex;
using net::testing::ToHex;

// The three values differ, so fields written in the wrong order show up against kTripleHex, which
// holds them in this order as big-endian words.
inline constexpr DeviceTriple kDevice{0x2B894082, 0x1234ABCD, 1};
// The pieces end in a space so that they can be joined with +; Hex skips spaces, so they add no
// bytes.
inline constexpr char kTripleHex[] = "2b894082 1234abcd 00000001 ";
inline constexpr char kHostHex[] = "00000006 686f73742d61 ";
inline constexpr char kGuidHex[] = "00112233445566778899aabbccddeeff ";
// Four words precede the carried bytes: a 1, the size 3, the read offset 0 and the write offset 3.
// Three bytes therefore take 19 in a body.
inline constexpr char kAbcBufferHex[] = "00000001 00000003 00000000 00000003 616263 ";

inline net::Guid SampleGuid() {
  net::Guid guid;
  auto bytes = Hex(kGuidHex);
  // std::copy checks no bounds, so kGuidHex must not hold more bytes than guid.bytes has room for;
  // its 32 digits make 16.
  std::copy(bytes.begin(), bytes.end(), guid.bytes.begin());
  return guid;
}

inline net::Buffer Abc() { return net::Buffer::FromText("abc"); }

inline std::string TextHex(const std::string& text) {
  return ToHex({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
}
// Gives a string as bodies carry it, its byte count in eight hex digits and then the bytes without
// a terminator: "abc" becomes 00000003616263.
inline std::string StringHex(const std::string& text) {
  char count[16];
  std::snprintf(count, sizeof count, "%08zx", text.size());
  return std::string(count) + TextHex(text) + " ";
}

inline net::Exception SampleException() {
  return net::Exception::Rebuilt(-1, "a.b", {{"f.cpp", "Run", 12, "Dec 19 2026"}});
}
inline const std::string kSampleExceptionXml =
    "<Exception ErrorCode = \"-1\" Message = \"a%2Eb\">\n"
    "  <Location File = \"f%2Ecpp\" Function = \"Run\" Line = \"12\" BuildTime = \"Dec%2019%202026\"/>\n"
    "</Exception>\n";

inline net::DirectoryEntry SampleEntry() {
  // The numbers all differ, so two fields written in each other's place are noticed. The mode is
  // octal here and decimal in the record: 0644 is 6*64 + 4*8 + 4 = 420.
  return {net::DirectoryEntry::Type::kFile, "a b", 1, 2, 3, 4, 0644};
}
inline const std::string kSampleEntryXml =
    "<Entry Type = \"file\" Name = \"a%20b\" LastStatusDate = \"1\" LastAccessedDate = \"2\" "
    "LastModifiedDate = \"3\" Size = \"4\" Mode = \"420\"/>\n";

// A call of make builds a new packet, so what one test does to its packet cannot reach another's.
struct PacketCase {
  const char* name;
  uint32_t id;
  uint32_t version;
  std::function<Packet::Ptr()> make;
  std::string body;  // hex, after the version word
};

// Ids 1 to 13, 15 to 22, 1025, 1026, 1030 and 1031 appear once each. A newly registered class
// needs a row here too, because the registry test compares these ids with the registered ones.
inline std::vector<PacketCase> AllPacketCases() {
  const std::string T = kTripleHex, H = kHostHex, G = kGuidHex, B = kAbcBufferHex;
  const std::string times = "000000006553f100 000000006553f105 ";  // 1700000000, 1700000005
  return {
      {"InitiateDiscovery", 1, 1, [] { return std::make_unique<InitiateDiscoveryPacket>(kDevice, true); }, T + "01"},
      {"Beacon", 2, 2,
       [] { return std::make_unique<BeaconPacket>(kDevice, "host-a", true, 59868, 1700000000, 1700000005); },
       T + H + "01 e9dc " + times},
      {"Ping", 3, 2,
       [] { return std::make_unique<PingPacket>(kDevice, "host-a", false, 59866, 1700000000, 1700000005); },
       T + H + "00 e9da " + times},
      {"ClientHello", 4, 1, [] { return std::make_unique<ClientHelloPacket>("host-a", Abc()); }, H + B},
      {"ServerHello", 5, 1, [] { return std::make_unique<ServerHelloPacket>("host-a", Abc()); }, H + B},
      {"PromoteConnection", 6, 1, [] { return std::make_unique<PromoteConnectionPacket>("host-a"); }, H},
      {"ClientDeviceConnect", 7, 1, [] { return std::make_unique<ClientDeviceConnectPacket>(kDevice, "host-a"); }, T + H},
      {"ServerDeviceConnect", 8, 1, [] { return std::make_unique<ServerDeviceConnectPacket>(kDevice, "host-a"); }, T + H},
      {"DeviceDisconnect", 9, 1, [] { return std::make_unique<DeviceDisconnectPacket>(kDevice, "host-a"); }, T + H},
      {"Error", 10, 1, [] { return std::make_unique<ErrorPacket>(kDevice, SampleException()); },
       T + StringHex(kSampleExceptionXml)},
      {"GlobalData", 11, 1, [] { return std::make_unique<GlobalDataPacket>("host-a", Abc()); }, H + B},
      {"DeviceData", 12, 1, [] { return std::make_unique<DeviceDataPacket>(kDevice, Abc()); }, T + B},
      {"Heartbeat", 13, 1, [] { return std::make_unique<HeartbeatPacket>(1700000000, 1700000005); }, times},
      {"TransactionStart", 15, 1, [] { return std::make_unique<TransactionStartPacket>(kDevice, 1, SampleGuid()); },
       T + "00000001 " + G},
      {"TransactionStarted", 16, 1, [] { return std::make_unique<TransactionStartedPacket>(kDevice, SampleGuid()); }, T + G},
      {"TransactionCommit", 17, 1, [] { return std::make_unique<TransactionCommitPacket>(kDevice, SampleGuid()); }, T + G},
      {"TransactionCommitted", 18, 1, [] { return std::make_unique<TransactionCommittedPacket>(kDevice, SampleGuid()); },
       T + G},
      {"TransactionAbort", 19, 1, [] { return std::make_unique<TransactionAbortPacket>(kDevice, SampleGuid()); }, T + G},
      {"TransactionAborted", 20, 1, [] { return std::make_unique<TransactionAbortedPacket>(kDevice, SampleGuid()); }, T + G},
      {"TransactionRequest", 21, 1,
       [] { return std::make_unique<TransactionRequestPacket>(kDevice, SampleGuid(), Abc()); }, T + G + B},
      {"TransactionResponse", 22, 1,
       [] { return std::make_unique<TransactionResponsePacket>(kDevice, SampleGuid(), Abc()); }, T + G + B},
      {"GetFileInfo", 1025, 1, [] { return std::make_unique<GetFileInfoPacket>("abc"); }, "00000003 616263"},
      {"FileInfo", 1030, 1, [] { return std::make_unique<FileInfoPacket>("/tmp/a", SampleEntry()); },
       "00000006 2f746d702f61 " + StringHex(kSampleEntryXml)},
      {"GetFileData", 1026, 1, [] { return std::make_unique<GetFileDataPacket>("/tmp/a", 4096, 512); },
       "00000006 2f746d702f61 0000000000001000 00000200"},
      {"FileData", 1031, 1, [] { return std::make_unique<FileDataPacket>("/tmp/a", 4096, 512, Abc()); },
       "00000006 2f746d702f61 0000000000001000 00000200 " + B},
  };
}

// The plain frame header for a payload of `payloadSize` bytes.
inline std::string PlainHeaderHex(uint32_t id, uint32_t payloadSize) {
  // Six words of eight digits, each followed by a space, make 54 characters plus the terminator,
  // within the 80. The payload size counts the version word as well, so a 10-byte body is
  // announced as 14.
  char text[80];
  std::snprintf(text, sizeof text, "46415253 00000001 %08x ffffffff ffffffff %08x ", id, payloadSize);
  return text;
}

}  // namespace corvane::orsolo::testing
