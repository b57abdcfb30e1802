/*
 * Holds the packet classes to handwritten bytes in both directions: samples from AllPacketCases
 * are serialized and compared as hex, then read back through Packet::Get and serialized again.
 * Further tests feed it frames made by hand or by the DeepRecords helpers, to fix how older, odd,
 * damaged or oversized bodies are read or refused. A refusal arrives as a net::Exception, and its
 * message is checked to show which rule stopped the frame. The packet registry is shared by all
 * tests of the process, and SetUp sees to it that it is filled before each one.
 */
#include <gtest/gtest.h>

#include <set>

#include "CrossPlatform/travex/lib/orsolo/src/DeviceKeySet.h"
#include "CrossPlatform/travex/lib/orsolo/tests/DeepRecords.h"
#include "CrossPlatform/travex/lib/orsolo/src/XmlRecord.h"
#include "CrossPlatform/travex/lib/orsolo/tests/PacketCases.h"

namespace corvane::orsolo {
namespace {

using namespace testing;

class PacketCatalogueTest : public ::testing::Test {
 protected:
  // Runs before each test, so StaticInit has to bear being repeated in one process, although
  // registering an id twice through MapInitializer throws.
  void SetUp() override { Packets::StaticInit(); }

  // Lets the net::Exception of a refused frame through to the caller, which the test of malformed
  // bodies relies on.
  static Packet::Ptr FromPlainHex(const std::string& hex) {
    std::vector<uint8_t> bytes = Hex(hex);
    return Packet::Get(bytes.data(), static_cast<uint32_t>(bytes.size()));
  }

  // The temporary buffer lives until the end of the full expression, so the bytes Readable points
  // at are still there while ToHex reads them.
  static std::string PlainHex(const Packet& packet) { return ToHex(packet.Serialize().Readable()); }

  // The packet of a plain frame; null, with the message in `refusal`, when it is refused.
  static Packet::Ptr Decode(const net::Buffer& frame, std::string& refusal) {
    try {
      // The size is taken from the frame, so the reader gets just the readable bytes. On success
      // `refusal` is left as it was.
      return Packet::Get(frame.Readable().data(), static_cast<uint32_t>(frame.GetDataAvailableForReading()));
    } catch (const net::Exception& e) {
      refusal = e.GetMessage();
      return nullptr;
    }
  }

  // One key set both seals and opens the frames of a test. It is made from the id and serial
  // number of kDevice; the channel has no part in it.
  net::KeySetRef deviceKeys = DeviceKeySet::Create(kDevice.id, kDevice.serialNumber, Hex("c0ffee"), "pass");
};

TEST_F(PacketCatalogueTest, EveryClassWritesItsBodyAsTheCatalogueLaysItOut) {
  for (const PacketCase& c : AllPacketCases()) {
    Packet::Ptr packet = c.make();
    std::vector<uint8_t> body = Hex(c.body);
    EXPECT_EQ(packet->GetId(), c.id) << c.name;
    EXPECT_EQ(packet->GetVersion(), c.version) << c.name;
    // GetSize leaves out the version word while the header's payload size includes it, hence the 4
    // added below: PromoteConnection has a body of 10 bytes and a payload of 14.
    EXPECT_EQ(packet->GetSize(), body.size()) << c.name;
    char version[16];
    std::snprintf(version, sizeof version, "%08x", c.version);
    // Passing the expected text through Hex and ToHex drops its spaces and brings it to the same
    // form as PlainHex, so the two strings can be compared directly.
    EXPECT_EQ(PlainHex(*packet), ToHex(Hex(PlainHeaderHex(c.id, static_cast<uint32_t>(4 + body.size())) + version + c.body)))
        << c.name;
  }
}

TEST_F(PacketCatalogueTest, EveryClassRoundTripsPlainAndProtected) {
  for (const PacketCase& c : AllPacketCases()) {
    Packet::Ptr packet = c.make();
    const std::string plain = PlainHex(*packet);

    Packet::Ptr fromPlain = FromPlainHex(plain);
    ASSERT_NE(fromPlain, nullptr) << c.name;
    EXPECT_EQ(fromPlain->GetId(), c.id) << c.name;
    // Packets are compared by serializing them again: a field lost or changed in reading would
    // alter the bytes.
    EXPECT_EQ(PlainHex(*fromPlain), plain) << c.name;

    net::Buffer sealed = packet->Serialize(*deviceKeys);
    Packet::Ptr fromSealed = Packet::Get(sealed, *deviceKeys);
    ASSERT_NE(fromSealed, nullptr) << c.name;
    EXPECT_EQ(fromSealed->GetId(), c.id) << c.name;
    // Compared in plain form, so the result does not depend on how the sealed frame was protected.
    EXPECT_EQ(PlainHex(*fromSealed), plain) << c.name;
    // Opening a sealed frame consumes the buffer, so its size or bytes have to be looked at before
    // this call, not after.
    EXPECT_EQ(sealed.GetDataAvailableForReading(), 0u) << c.name;
  }
}

TEST_F(PacketCatalogueTest, TheRegistryHoldsTheTwentyFiveClassesOnce) {
  std::set<uint32_t> expected;
  for (const PacketCase& c : AllPacketCases()) expected.insert(c.id);
  std::set<uint32_t> registered;
  for (const auto& [id, factory] : Packet::GetMap()) registered.insert(id);
  // The set drops repeated ids, so 25 here means 25 different ones. Adding a packet class means
  // changing this count and the one below.
  EXPECT_EQ(expected.size(), 25u);
  EXPECT_EQ(registered, expected);
  // A second call must neither throw nor add entries.
  Packets::StaticInit();
  EXPECT_EQ(Packet::GetMap().size(), 25u);
  try {
    // ClientHelloPacket::Create already serves id 4, so even the same factory is turned down: the
    // id alone decides.
    Packet::MapInitializer(4, &ClientHelloPacket::Create);
    ADD_FAILURE() << "a second class took id 4";
  } catch (const net::Exception& e) {
    EXPECT_EQ(e.GetMessage(), "Packet with id: 4 already registered.");
  }
}

TEST_F(PacketCatalogueTest, AnnouncementsOfBodyVersionOneReadWithoutPortAndTimes) {
  for (uint32_t id : {2u, 3u}) {
    // The body stops after the force byte: 4 + 12 + 10 + 1 = 27 bytes. Version 1 in the first word
    // is what tells the reader not to look for the port and the two times, which then stay 0.
    std::string body = std::string("00000001 ") + kTripleHex + kHostHex + "01";
    Packet::Ptr packet = FromPlainHex(PlainHeaderHex(id, static_cast<uint32_t>(Hex(body).size())) + body);
    ASSERT_NE(packet, nullptr);
    // Both ids must yield a packet with this base; a cast of a reference throws std::bad_cast
    // otherwise, which fails the test.
    auto& announcement = dynamic_cast<AnnouncementPacketBody&>(*packet);
    EXPECT_EQ(announcement.hostId, "host-a");
    EXPECT_TRUE(announcement.force);
    EXPECT_EQ(announcement.port, 0);
    EXPECT_EQ(announcement.lastDeviceConnectTime, 0);
    EXPECT_EQ(announcement.currentTime, 0);
  }
}

TEST_F(PacketCatalogueTest, ABoolByteOfTwoReadsAsFalse) {
  std::string body = std::string("00000001 ") + kTripleHex + "02";
  // The payload of 17 is the version word, the triple of 12 bytes and the bool byte. A plain
  // conversion to bool would make 2 true, so the reader must not treat the byte as zero or
  // nonzero.
  auto packet = FromPlainHex(PlainHeaderHex(1, 17) + body);
  ASSERT_NE(packet, nullptr);
  EXPECT_FALSE(dynamic_cast<InitiateDiscoveryPacket&>(*packet).force);
}

TEST_F(PacketCatalogueTest, FrameSizesFollowTheSizeRules) {
  // The lengths are picked for the block rounding below: 0 and 1 end inside the same block, 6 goes
  // over into the next, and 37 lands exactly on a boundary.
  for (size_t n : {0u, 1u, 6u, 37u}) {
    PingPacket ping(kDevice, std::string(n, 'h'), false, 59866, 1, 2);
    net::Buffer plain = ping.Serialize();
    net::Buffer sealed = ping.Serialize(*deviceKeys);
    // Header words 4 (key marker) and 5 (payload size).
    auto word = [](const net::Buffer& b, size_t index) {
      auto bytes = b.Readable().subspan(4 * index, 4);
      // Words are big-endian. Each shifted byte is widened to uint32_t first, as a uint8_t would
      // be promoted to int and a high byte moved into its sign bit.
      return uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 | uint32_t{bytes[2]} << 8 | bytes[3];
    };
    EXPECT_EQ(word(plain, 4), 0xFFFFFFFFu);
    // 39 is the version word 4, the triple 12, the string count 4, the bool 1, the port 2 and the
    // times 16.
    EXPECT_EQ(word(plain, 5), 39 + n);
    EXPECT_EQ(word(sealed, 4), 0u);
    // The sealed payload is rounded up to the next multiple of 16, and a length already on a
    // multiple gains a whole block: n = 6 gives 113 and so 128, n = 37 gives 144 and so 160.
    EXPECT_EQ(word(sealed, 5), 16 * ((107 + n) / 16 + 1)) << n;
    EXPECT_EQ(sealed.GetDataAvailableForReading(), 24 + word(sealed, 5));
  }
  // 36 is the version word 4, the triple 12, one more word 4 and the GUID 16; the packet in the
  // next check has no such word, so it comes to 32.
  EXPECT_EQ(TransactionStartPacket(kDevice, 1, SampleGuid()).Serialize().GetDataAvailableForReading(), 24u + 36);
  EXPECT_EQ(TransactionAbortedPacket(kDevice, SampleGuid()).Serialize().GetDataAvailableForReading(), 24u + 32);
  EXPECT_EQ(HeartbeatPacket(INT64_MIN, INT64_MAX).GetSize(), 16u);
  // An empty carried buffer still writes its four words, so the payload is 4 + 5 + 8 + 4 + 16 = 37
  // bytes.
  EXPECT_EQ(PlainHex(FileDataPacket("p", 9, 9, net::Buffer())),
            ToHex(Hex(PlainHeaderHex(1031, 37) + "00000001 00000001 70 0000000000000009 00000009 "
                                                  "00000001 00000000 00000000 00000000")));
}

TEST_F(PacketCatalogueTest, ReadsErrorsAndEntriesBackWithTheirFields) {
  // Looks at the fields themselves, because a reader and a writer that mixed up the same two
  // fields would still agree in the byte comparison of the round trip.
  auto error = FromPlainHex(PlainHex(ErrorPacket(kDevice, SampleException())));
  ASSERT_NE(error, nullptr);
  // This refers into the packet, so `error` must stay alive while `e` is used.
  const net::Exception& e = dynamic_cast<ErrorPacket&>(*error).exception;
  EXPECT_EQ(e.GetErrorCode(), -1);
  EXPECT_EQ(e.GetMessage(), "a.b");
  EXPECT_EQ(e.GetLocations(), SampleException().GetLocations());

  auto info = FromPlainHex(PlainHex(FileInfoPacket("/tmp/a", SampleEntry())));
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(dynamic_cast<FileInfoPacket&>(*info).entry, SampleEntry());
}

TEST_F(PacketCatalogueTest, RefusesBodiesThatDoNotHoldTheirFields) {
  const std::string T = kTripleHex;
  const struct {
    const char* name;
    uint32_t id;
    std::string body;  // with the version word
    const char* message;  // start of the error text
  } cases[] = {
      {"triple cut short", 7, "00000001 2b894082 1234abcd", "Buffer: unable to read"},
      {"host id longer than the body", 7, "00000001 " + T + "00000010 6162", "Buffer: a string of 16 bytes"},
      {"carried buffer read offset past write offset", 12, "00000001 " + T + "00000001 00000002 00000002 00000001 6162",
       "Buffer: malformed buffer"},
      {"carried buffer longer than the body", 12, "00000001 " + T + "00000001 00100000 00000000 00000000 6162",
       "Buffer: malformed buffer"},
      {"error text cut short", 10, "00000001 " + T + StringHex("<Exception ErrorCode = \"1\" Message = \"x\""),
       "Unable to parse:\n"},
      {"error message with a bad escape", 10,
       "00000001 " + T + StringHex("<Exception ErrorCode = \"1\" Message = \"100%\"/>"), "Unable to parse:\n"},
      {"error record under another name", 10, "00000001 " + T + StringHex("<Error ErrorCode = \"1\" Message = \"x\"/>"),
       "Unable to parse:\n"},
      {"entry of an unknown type", 1030,
       "00000001 00000000 " + StringHex("<Entry Type = \"pipe\" Name = \"a\" LastStatusDate = \"1\" LastAccessedDate = "
                                        "\"2\" LastModifiedDate = \"3\" Size = \"4\" Mode = \"420\"/>"),
       "Unable to parse:\n"},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> body = Hex(c.body);
    try {
      // The header announces the true size of the body, so the refusal comes from reading the
      // fields and not from a frame of the wrong length.
      FromPlainHex(PlainHeaderHex(c.id, static_cast<uint32_t>(body.size())) + c.body);
      ADD_FAILURE() << c.name << " was read";
    } catch (const net::Exception& e) {
      // rfind from position 0 tests for a prefix; the rest of the message may vary.
      EXPECT_EQ(e.GetMessage().rfind(c.message, 0), 0u) << c.name << ": " << e.GetMessage();
    }
  }
}

TEST_F(PacketCatalogueTest, ReadsAnErrorWithEntitiesAndWithoutLocations) {
  // Two decodings follow each other: the XML entity turns a&amp;b%20c into a&b%20c, then the
  // percent escape gives "a&b c". The child of another name is passed over and not taken for a
  // location.
  std::string xml = "<Exception ErrorCode = \"22\" Message = \"a&amp;b%20c\"><Other/></Exception>";
  std::string body = std::string("00000001 ") + kTripleHex + StringHex(xml);
  auto packet = FromPlainHex(PlainHeaderHex(10, static_cast<uint32_t>(Hex(body).size())) + body);
  ASSERT_NE(packet, nullptr);
  const net::Exception& e = dynamic_cast<ErrorPacket&>(*packet).exception;
  EXPECT_EQ(e.GetErrorCode(), 22);
  EXPECT_EQ(e.GetMessage(), "a&b c");
  EXPECT_TRUE(e.GetLocations().empty());
}

// Records nesting as a writer never writes them are refused before anything walks them:
// decoded on a thread with a small stack, a shallow one reads back and one of 4,000 levels
// is a parse error that quotes only the start of its text; one of 100,000 levels has more
// elements than a record may hold, and is refused for that before it is parsed.
TEST_F(PacketCatalogueTest, RecordsNestingTooDeepAreRefusedWithoutExhaustingAStack) {
  constexpr size_t kSmallStack = 256 * 1024;
  // Among the sample packets, these two are the ones whose bodies carry an XML record.
  for (uint32_t id : {ErrorPacket::kId, FileInfoPacket::kId}) {
    // 64 is within the depth bound of 512; 4,000 exceeds it but stays below the 4,096 elements;
    // 100,000 exceeds both.
    for (size_t depth : {size_t{64}, size_t{4000}, size_t{100000}}) {
      SCOPED_TRACE(std::to_string(id) + " nesting " + std::to_string(depth));
      const std::string xml = id == ErrorPacket::kId ? DeepErrorXml(depth) : DeepEntryXml(depth);
      const net::Buffer frame = DeepPacket(id, kDevice, xml).Serialize();
      Packet::Ptr packet;
      std::string refusal;
      RunOnSmallStack(kSmallStack, [&] {
        // Caught inside the callable, since an exception must not leave the function of a thread.
        // The outcome is kept in variables of the test and checked after the call.
        try {
          packet = Packet::Get(frame.Readable().data(), static_cast<uint32_t>(frame.GetDataAvailableForReading()));
        } catch (const net::Exception& e) {
          refusal = e.GetMessage();
        }
      });
      if (depth <= XmlRecord::kMaxDepth) {
        ASSERT_NE(packet, nullptr) << refusal;
        if (id == ErrorPacket::kId) {
          EXPECT_EQ(dynamic_cast<ErrorPacket&>(*packet).exception.GetErrorCode(), 7);
          EXPECT_EQ(dynamic_cast<ErrorPacket&>(*packet).exception.GetMessage(), "deep");
        } else {
          EXPECT_EQ(dynamic_cast<FileInfoPacket&>(*packet).entry.name, "deep");
          EXPECT_EQ(dynamic_cast<FileInfoPacket&>(*packet).entry.mode, 0644u);
        }
      } else {
        EXPECT_EQ(packet, nullptr);
        // The element bound is tested first because a record beyond both bounds is reported for
        // its number of elements, not for its depth.
        const char* fault = depth > XmlRecord::kMaxElements ? "the record holds more than 4096 elements"
                                                             : "the record nests deeper than 512 levels";
        // The message has three parts: a heading, the fault, and the start of the record,
        // recognised by its "<".
        EXPECT_EQ(refusal.rfind(std::string("Unable to parse:\n") + fault + "\n<", 0), 0u) << refusal.substr(0, 200);
        // Keeps the message short whatever the size of the record, so a huge one is not copied
        // whole into an error or a log.
        EXPECT_LT(refusal.size(), 2 * XmlRecord::kQuotedTextLimit);
      }
    }
  }
}

// A record wider than any writer writes (one element per place an error was noted at) is
// refused in the walk that bounds its depth, before a record is built from it: one of
// 2,000,000 siblings (8 MB, within a frame's bound) as well as one just past the bound,
// while one at the bound reads back.
TEST_F(PacketCatalogueTest, RecordsWiderThanTheBoundAreRefused) {
  for (uint32_t id : {ErrorPacket::kId, FileInfoPacket::kId}) {
    // The bound itself and the next number catch a comparison that is off by one; the last count
    // shows that size alone does not get a record past the check.
    for (size_t elements : {XmlRecord::kMaxElements, XmlRecord::kMaxElements + 1, size_t{2000000}}) {
      SCOPED_TRACE(std::to_string(id) + " with " + std::to_string(elements) + " elements");
      const std::string xml = id == ErrorPacket::kId ? WideErrorXml(elements) : WideEntryXml(elements);
      const net::Buffer frame = DeepPacket(id, kDevice, xml).Serialize();
      std::string refusal;
      Packet::Ptr packet = Decode(frame, refusal);
      if (elements <= XmlRecord::kMaxElements) {
        ASSERT_NE(packet, nullptr) << refusal.substr(0, 200);
        EXPECT_EQ(packet->GetId(), id);
      } else {
        EXPECT_EQ(packet, nullptr);
        EXPECT_NE(refusal.find("the record holds more than 4096 elements"), std::string::npos)
            << refusal.substr(0, 200);
        EXPECT_LT(refusal.size(), 2 * XmlRecord::kQuotedTextLimit);
      }
    }
  }
}

// Records carrying more attributes than any writer writes: one element with more than an
// element may carry (among them one of 1,800,000, 9 MB, within a frame's bound), or
// elements each within the bound that carry more in all, are refused before a record is
// built from them; at the bounds they read back.
TEST_F(PacketCatalogueTest, RecordsCarryingMoreAttributesThanTheBoundsAreRefused) {
  // Attributes the roots carry anyway: code and message for an error; type, name, three dates,
  // size and mode for an entry. They count towards the bound, so with 64 allowed there is room for
  // 62 and 57 more.
  const size_t errorOwn = 2, entryOwn = 7;
  // Locations of four attributes each (and one of `extra` more) under an error's root.
  auto located = [](size_t locations, size_t extra) {
    std::string text = "<" + std::string(kErrorRoot) + ">";
    for (size_t i = 0; i < locations; ++i) {
      text += "<" + WithAttributes("Location File = \"f\" Function = \"g\" Line = \"1\" BuildTime = \"t\"",
                                   i == 0 ? extra : 0) +
              "/>";
    }
    return text + "</Exception>";
  };
  const size_t perElement = XmlRecord::kMaxAttributesPerElement;
  // Locations that, beside the root's two, come to the bound in all: the last one short.
  const size_t atTheBound = (XmlRecord::kMaxAttributes - errorOwn) / 4;
  // With a bound of 16384, (16384 - 2) / 4 gives 4095 locations and leaves 2 attributes, which go
  // to the first location. Together with the root that makes 4096 elements, just the number
  // allowed, so changing either bound can make another rule answer first.
  const size_t rest = XmlRecord::kMaxAttributes - errorOwn - 4 * atTheBound;
  const struct {
    const char* name;
    uint32_t id;
    std::string xml;
    const char* fault;  // null: reads back
  } cases[] = {
      {"error root at the bound", ErrorPacket::kId, AttributedErrorXml(perElement - errorOwn), nullptr},
      {"entry root at the bound", FileInfoPacket::kId, AttributedEntryXml(perElement - entryOwn), nullptr},
      {"error root one past", ErrorPacket::kId, AttributedErrorXml(perElement - errorOwn + 1),
       "an element of the record carries more than 64 attributes"},
      {"entry root one past", FileInfoPacket::kId, AttributedEntryXml(perElement - entryOwn + 1),
       "an element of the record carries more than 64 attributes"},
      {"error root of 1,800,000", ErrorPacket::kId, AttributedErrorXml(1800000, true),
       "an element of the record carries more than 64 attributes"},
      {"entry root of 1,800,000", FileInfoPacket::kId, AttributedEntryXml(1800000, true),
       "an element of the record carries more than 64 attributes"},
      {"locations at the bound in all", ErrorPacket::kId, located(atTheBound, rest), nullptr},
      {"locations one past in all", ErrorPacket::kId, located(atTheBound, rest + 1),
       "the record carries more than 16384 attributes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const net::Buffer frame = DeepPacket(c.id, kDevice, c.xml).Serialize();
    // Makes sure the frame is within the payload bound, so that a refusal below is due to the
    // attributes and not to the frame's size.
    ASSERT_LE(frame.GetDataAvailableForReading(), PacketHeader::kMaxPayloadSize);
    std::string refusal;
    Packet::Ptr packet = Decode(frame, refusal);
    if (!c.fault) {
      ASSERT_NE(packet, nullptr) << refusal.substr(0, 200);
      EXPECT_EQ(packet->GetId(), c.id);
      continue;
    }
    EXPECT_EQ(packet, nullptr);
    EXPECT_NE(refusal.find(c.fault), std::string::npos) << refusal.substr(0, 200);
    EXPECT_LT(refusal.size(), 2 * XmlRecord::kQuotedTextLimit);
  }
}

TEST_F(PacketCatalogueTest, IgnoresBytesAfterTheBody) {
  std::string body = "00000001 00000003 616263 deadbeef";
  // The payload of 15 takes in the four extra bytes (4 + 4 + 3 + 4), so they belong to the frame
  // and are left over only once the path has been read.
  auto packet = FromPlainHex(PlainHeaderHex(1025, 15) + body);
  ASSERT_NE(packet, nullptr);
  EXPECT_EQ(dynamic_cast<GetFileInfoPacket&>(*packet).path, "abc");
}

}  // namespace
}  // namespace corvane::orsolo
