/*
 * Checks protected packet frames against a Python reference run as a separate program, then checks
 * that damaged or wrongly keyed frames are refused. Tests hand Reference a list of text commands
 * and compare its answers, by index, with what Serialize, Packet::Get and PacketProtection give
 * for the same input. The fixture holds the device's secret in two forms: raw bytes to pass to the
 * reference, and a key set for the library. HeaderOf and PayloadOf take frames apart on copies,
 * and ExpectRefused decides which errors count as a refusal.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "CrossPlatform/travex/lib/orsolo/src/DeviceKeySet.h"
#include "CrossPlatform/travex/lib/orsolo/src/PacketProtection.h"
#include "CrossPlatform/travex/lib/orsolo/src/Parser.h"
#include "CrossPlatform/travex/lib/orsolo/tests/PacketCases.h"
#include "Mac/Common/tests/RunProgram.h"
#include "Mac/Common/tests/TempDir.h"
#include "Platform/net/DHSharedSecret.h"

namespace corvane::orsolo {
namespace {

using namespace testing;

const std::vector<uint8_t> kRandom = Hex("c0ffee0102");
// The space in the password is deliberate to keep in mind: command words are separated by spaces,
// so the password goes to the reference as hex.
const std::string kPassword = "made-up password";

// What protect_reference.py answers to `commands`, one line each; the input goes through a
// folder of the test's own.
std::vector<std::string> Reference(const std::vector<std::string>& commands) {
  corv::testing::TempDir folder;
  const std::string input = (folder / "commands").string();
  {
    // The inner scope closes the stream, which flushes it, before the program below opens the
    // file.
    std::ofstream out(input);
    for (const std::string& command : commands) out << command << "\n";
  }
  const corv::testing::ProgramResult reference =
      corv::testing::runProgram({"/usr/bin/python3", PROTECT_REFERENCE_SCRIPT}, input);
  EXPECT_EQ(reference.status, 0) << "protect_reference.py failed (python3-cryptography installed?)";
  std::vector<std::string> answers;
  std::istringstream lines(reference.output);
  for (std::string line; std::getline(lines, line);) answers.push_back(line);
  EXPECT_EQ(answers.size(), commands.size());
  // A failed EXPECT does not stop the test, so missing answers are filled up with empty strings.
  // Callers can then index by command number without running past the end.
  answers.resize(commands.size());
  return answers;
}

// The version comes first as eight hex digits, so version 1 gives "00000001". Passing the body
// through Hex and ToHex brings it to the spelling that ToHex gives elsewhere, so that the strings
// can be compared.
std::string PlaintextHex(const PacketCase& packetCase) {
  char version[16];
  std::snprintf(version, sizeof version, "%08x", packetCase.version);
  return version + ToHex(Hex(packetCase.body));
}

// Reads the six header words in wire order from a copy, because reading moves the buffer's
// position and the caller still needs the frame. The frame must hold at least kSize bytes, since
// first() does not check.
PacketHeader HeaderOf(const net::Buffer& frame) {
  net::Buffer copy = net::Buffer::FromBytes(frame.Readable().first(PacketHeader::kSize));
  PacketHeader header;
  header.magic = copy.ReadU32();
  header.version = copy.ReadU32();
  header.id = copy.ReadU32();
  header.reserved = copy.ReadU32();
  header.keyMarker = copy.ReadU32();
  header.payloadSize = copy.ReadU32();
  return header;
}

net::Buffer PayloadOf(const net::Buffer& frame) {
  return net::Buffer::FromBytes(frame.Readable().subspan(PacketHeader::kSize));
}

// The plaintext (version and body) of a packet, as its plain frame carries it.
std::string PlaintextOf(const Packet& packet) { return ToHex(PayloadOf(packet.Serialize()).Readable()); }

class PacketProtectionTest : public ::testing::Test {
 protected:
  void SetUp() override { Packets::StaticInit(); }

  // Both members must be built from the same four inputs. The reference works from the secret and
  // the library from the key set, so a difference here would make every comparison fail.
  net::SecureBytes secret = DeviceKeySet::KeyMaterial(kDevice.id, kDevice.serialNumber, kRandom, kPassword);
  net::KeySetRef keys = DeviceKeySet::Create(kDevice.id, kDevice.serialNumber, kRandom, kPassword);
};

TEST_F(PacketProtectionTest, TheDevicesKeyMaterialIsTheOneTheOutsideReferenceBuilds) {
  // The second command covers the empty case: its two dashes stand for the empty random bytes and
  // the empty password that the last check passes.
  auto answers = Reference({"material " + std::to_string(kDevice.id) + " " + std::to_string(kDevice.serialNumber) +
                                " " + ToHex(kRandom) + " " + TextHex(kPassword),
                            "material 1 2 - -"});
  EXPECT_EQ(ToHex(secret), answers[0]);
  // With 5 random bytes and a 16-character password this is 41 + 5 + 16 = 62 bytes.
  EXPECT_EQ(secret.size(), 41 + kRandom.size() + kPassword.size());
  EXPECT_EQ(ToHex(DeviceKeySet::KeyMaterial(1, 2, {}, "")), answers[1]);
}

TEST_F(PacketProtectionTest, EveryClassIsFramedByteForByteAsTheOutsideReferenceFramesIt) {
  std::vector<PacketCase> cases = AllPacketCases();
  std::vector<std::string> commands;
  for (const PacketCase& c : cases) {
    commands.push_back("frame " + ToHex(secret) + " " + std::to_string(c.id) + " " + PlaintextHex(c));
  }
  std::vector<std::string> reference = Reference(commands);
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    // Whole frames can be compared only because protection gives the same bytes for the same keys
    // and packet.
    net::Buffer frame = cases[i].make()->Serialize(*keys);
    EXPECT_EQ(ToHex(frame.Readable()), reference[i]);
    PacketHeader header = HeaderOf(frame);
    EXPECT_EQ(header.magic, PacketHeader::kMagic);
    EXPECT_EQ(header.version, 1u);
    EXPECT_EQ(header.id, cases[i].id);
    EXPECT_EQ(header.reserved, 0xFFFFFFFFu);
    EXPECT_EQ(header.keyMarker, 0u);
    // The count includes the 4 version bytes. Protection adds 68 bytes and then pads to the next
    // multiple of 16, with a full extra block when the sum is already a multiple.
    size_t plaintext = Hex(PlaintextHex(cases[i])).size();
    EXPECT_EQ(header.payloadSize, 16 * ((plaintext + 68) / 16 + 1));
  }
}

TEST_F(PacketProtectionTest, EveryFrameOfTheOutsideReferenceOpensToItsPacketAndOursOpenThere) {
  std::vector<PacketCase> cases = AllPacketCases();
  std::vector<std::string> commands;
  for (const PacketCase& c : cases) {
    // Each case adds two commands, so its answers sit at 2 * i (the reference's frame) and 2 * i +
    // 1 (our frame as the reference opened it). Adding a command here means changing both indexes
    // below.
    commands.push_back("frame " + ToHex(secret) + " " + std::to_string(c.id) + " " + PlaintextHex(c));
    commands.push_back("open " + ToHex(secret) + " " + ToHex(c.make()->Serialize(*keys).Readable()));
  }
  std::vector<std::string> reference = Reference(commands);
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    net::Buffer frame = net::Buffer::FromBytes(Hex(reference[2 * i]));
    Packet::Ptr packet = Packet::Get(frame, *keys);
    // Must be an ASSERT, since the next lines dereference the packet.
    ASSERT_NE(packet, nullptr);
    EXPECT_EQ(packet->GetId(), cases[i].id);
    // The opened packet is serialized again, so a field lost or changed while parsing shows up
    // here, not just a failure to decrypt.
    EXPECT_EQ(PlaintextOf(*packet), PlaintextHex(cases[i]));
    EXPECT_EQ(reference[2 * i + 1], PlaintextHex(cases[i]));
  }
}

TEST_F(PacketProtectionTest, PayloadSizesFollowTheRoundingRule) {
  // The sizes lie on both sides of a block limit. 11 + 68 = 79 pads to 80, while 12 + 68 = 80 is
  // already full and grows to 96; 27 and 28 do the same at the next limit.
  const struct {
    size_t plaintext;
    size_t payload;
  } cases[] = {{4, 80}, {11, 80}, {12, 96}, {27, 96}, {28, 112}, {100, 176}, {1000, 1072}};
  for (const auto& c : cases) {
    EXPECT_EQ(PacketProtection::ProtectedSize(c.plaintext), c.payload) << c.plaintext;
    EXPECT_EQ(PacketProtection::Protect(std::vector<uint8_t>(c.plaintext, 0x5a), *keys).size(), c.payload)
        << c.plaintext;
  }
  // A ping with a host id of n bytes: 39 + n plain, 16 x (floor((107 + n) / 16) + 1) protected.
  for (size_t n : {0u, 5u, 9u, 25u}) {
    // A host id of 5 bytes hits the limit exactly: 107 + 5 = 112 is 7 whole blocks, so the payload
    // takes 8, or 128 bytes.
    PingPacket ping(kDevice, std::string(n, 'h'), true, 59866, 1, 2);
    EXPECT_EQ(HeaderOf(ping.Serialize()).payloadSize, 39 + n);
    EXPECT_EQ(HeaderOf(ping.Serialize(*keys)).payloadSize, 16 * ((107 + n) / 16 + 1));
  }
}

// Two computers' session keys from chosen Diffie-Hellman private values: ours here, the
// other's in the outside reference. Frames under them go both ways.
TEST_F(PacketProtectionTest, SessionFramesFromKnownDiffieHellmanSecretsMatchTheOutsideReference) {
  const std::string ours = "3f9a0c7e5b1d2468ace013579bdf02468ace13579bdf0123456789abcdef0011";
  const std::string theirs = "7c0ffee0123456789abcdef0fedcba9876543210aabbccddeeff00112233445566";
  auto session = std::make_shared<net::KeySet>(net::DHSharedSecret::FromPrivateKey(Hex(ours)));
  std::string ourPublic = ToHex(session->GetPublicKey());
  // Each answer is the public value, a space and the shared secret. The second command needs our
  // public value, so the session must exist before the reference can be asked.
  auto exchange = Reference({"dh " + ours + " 02", "dh " + theirs + " " + ourPublic});
  // Our public value as the group gives it (2^x with the peer "2": the secret is 2^(x+1)).
  EXPECT_EQ(exchange[0].substr(0, exchange[0].find(' ')), ourPublic);
  std::string theirPublic = exchange[1].substr(0, exchange[1].find(' '));
  std::string sharedSecret = exchange[1].substr(exchange[1].find(' ') + 1);
  // From here on the session holds the same keys as the reference derives from sharedSecret.
  // Nothing may be serialized with it before this call.
  session->ComputeKeys(Hex(theirPublic));

  HeartbeatPacket heartbeat(1700000000, 1700000005);
  GlobalDataPacket global("host-a", Abc());
  std::vector<std::string> reference =
      Reference({"frame " + sharedSecret + " 13 " + PlaintextOf(heartbeat),
                 "frame " + sharedSecret + " 11 " + PlaintextOf(global),
                 "open " + sharedSecret + " " + ToHex(global.Serialize(*session).Readable())});
  EXPECT_EQ(ToHex(heartbeat.Serialize(*session).Readable()), reference[0]);
  EXPECT_EQ(ToHex(global.Serialize(*session).Readable()), reference[1]);
  EXPECT_EQ(reference[2], PlaintextOf(global));
  net::Buffer theirs13 = net::Buffer::FromBytes(Hex(reference[0]));
  Packet::Ptr opened = Packet::Get(theirs13, *session);
  // The checked dynamic_cast has to come first: it is what makes the static_cast on the next line
  // valid.
  ASSERT_NE(dynamic_cast<HeartbeatPacket*>(opened.get()), nullptr);
  EXPECT_EQ(static_cast<HeartbeatPacket&>(*opened).sendTime, 1700000005);
  // The device's static keys open none of them.
  net::Buffer again = net::Buffer::FromBytes(Hex(reference[1]));
  EXPECT_THROW(Packet::Get(again, *keys), net::Exception);
}

// The failures a protected frame may end in: never a packet.
void ExpectRefused(const std::function<void()>& open, const std::string& name) {
  // A call that returns normally is a failure too, even if it returned a null packet, so this
  // helper does not suit frames that are merely incomplete. An exception of another type is not
  // caught and fails the test by itself.
  try {
    open();
    ADD_FAILURE() << name << " yielded a packet";
  } catch (const net::Exception& e) {
    const std::string& m = e.GetMessage();
    // rfind(x, 0) == 0 means "starts with x". Decryption and buffer errors may carry more text
    // after the prefix, while the other two messages must match in full.
    bool known = m.rfind(net::SymmetricKey::kDecryptFailed, 0) == 0 || m == PacketProtection::kInvalidBuffer ||
                 m == PacketProtection::kBadSignature || m.rfind("Buffer: ", 0) == 0;
    EXPECT_TRUE(known) << name << ": " << m;
  }
}

TEST_F(PacketProtectionTest, EveryFlippedPayloadByteIsRefused) {
  net::Buffer frame = PingPacket(kDevice, "host-a", true, 59866, 1, 2).Serialize(*keys);
  PacketHeader header = HeaderOf(frame);
  net::Buffer sealed = PayloadOf(frame);
  std::vector<uint8_t> payload(sealed.Readable().begin(), sealed.Readable().end());
  for (size_t i = 0; i < payload.size(); ++i) {
    // Each round starts again from the intact payload, so exactly one bit differs. The header
    // stays as it was, which leaves the payload checks to notice the change.
    std::vector<uint8_t> tampered = payload;
    tampered[i] ^= 0x01;
    ExpectRefused([&] { Packet::Get(header, net::Buffer::FromBytes(tampered), *keys); }, "byte " + std::to_string(i));
  }
}

TEST_F(PacketProtectionTest, OtherDevicesKeysOpenNothing) {
  net::Buffer frame = ClientHelloPacket("host-a", Abc()).Serialize(*keys);
  // Each entry differs from the right key set in a single input, down to one bit of the serial
  // number or the case of one letter, to show that every input counts.
  const struct {
    const char* name;
    net::KeySetRef keys;
  } others[] = {
      {"other id", DeviceKeySet::Create(kDevice.id + 1, kDevice.serialNumber, kRandom, kPassword)},
      {"other serial", DeviceKeySet::Create(kDevice.id, kDevice.serialNumber ^ 1, kRandom, kPassword)},
      {"other random byte", DeviceKeySet::Create(kDevice.id, kDevice.serialNumber, Hex("c0ffee0103"), kPassword)},
      {"no random", DeviceKeySet::Create(kDevice.id, kDevice.serialNumber, {}, kPassword)},
      {"other password", DeviceKeySet::Create(kDevice.id, kDevice.serialNumber, kRandom, "made-up passworD")},
  };
  for (const auto& other : others) {
    // Every attempt gets its own copy, so one attempt cannot change what the next one sees.
    net::Buffer copy = net::Buffer::FromBytes(frame.Readable());
    ExpectRefused([&] { Packet::Get(copy, *other.keys); }, other.name);
  }
  // The channel is no part of the keys: another channel's record of the device opens it.
  net::Buffer copy = net::Buffer::FromBytes(frame.Readable());
  EXPECT_NE(Packet::Get(copy, *DeviceKeySet::Create(kDevice.id, kDevice.serialNumber, kRandom, kPassword)), nullptr);
}

TEST_F(PacketProtectionTest, TruncatedFramesAreRefusedOrWaitForTheirBytes) {
  net::Buffer frame = GlobalDataPacket("host-a", net::Buffer::FromText(std::string(100, 'x'))).Serialize(*keys);
  PacketHeader header = HeaderOf(frame);
  net::Buffer sealed = PayloadOf(frame);
  std::span<const uint8_t> payload = sealed.Readable();
  // Cuts of 1 and 15 bytes leave a broken last block, while 16, 32 and 48 leave whole blocks and
  // so reach further than the block size check could. The header still states the full size.
  for (size_t cut : {1u, 15u, 16u, 32u, 48u}) {
    std::vector<uint8_t> shorter(payload.begin(), payload.end() - static_cast<std::ptrdiff_t>(cut));
    ExpectRefused([&] { Packet::Get(header, net::Buffer::FromBytes(shorter), *keys); }, "cut " + std::to_string(cut));
  }
  // A frame that is not all there yet yields nothing, and no error.
  for (size_t length : {0u, 23u, 24u, static_cast<unsigned>(frame.GetDataAvailableForReading() - 1)}) {
    net::Buffer part = net::Buffer::FromBytes(frame.Readable().first(length));
    EXPECT_EQ(Packet::Get(part, *keys), nullptr) << length;
  }
}

TEST_F(PacketProtectionTest, RefusesInnerBlobsThatAreNotWellFormed) {
  // Blobs enciphered with the right keys, so that only their inner layout is wrong.
  const net::SymmetricKey& cipher = keys->GetSymmetricKey();
  net::MacKey::Mac mac{};
  // Leaves the MAC as zeros and lets the caller choose the magic and MAC length. macLength may not
  // exceed the size of mac, because first() does not check it.
  auto blob = [&](uint32_t magic, uint32_t macLength) {
    net::Buffer inner(4 + 16 + 4 + 16 + macLength);
    inner.WriteU32(magic);
    inner.WriteBuffer(net::Buffer::FromText("\x00\x00\x00\x01"));
    inner.WriteBuffer(net::Buffer::FromBytes(std::span(mac).first(macLength)));
    return cipher.Encrypt(inner.Readable());
  };
  // A well-formed blob, signed, with `extra` bytes after its MAC (as when blocks appended
  // to a captured payload happen to decrypt).
  const std::vector<uint8_t> body = Hex("00000001");
  auto signedBlob = [&](size_t extra) {
    // The MAC covers the body alone, so it stays valid whatever extra bytes follow. A refusal of
    // such a blob must therefore come from the check for trailing data.
    net::MacKey::Mac signature = keys->GetMacKey().Sign({body});
    net::Buffer inner(4 + 16 + body.size() + 16 + signature.size() + extra);
    inner.WriteU32(PacketHeader::kMagic);
    inner.WriteBuffer(net::Buffer::FromBytes(body));
    inner.WriteBuffer(net::Buffer::FromBytes(signature));
    inner.WriteBytes(std::vector<uint8_t>(extra, 0x5a));
    return cipher.Encrypt(inner.Readable());
  };
  // The control case: without extra bytes the same blob opens and gives back its 4 body bytes, so
  // the failures below are due to the extra bytes and not to how the blob is built.
  ASSERT_EQ(PacketProtection::Unprotect(signedBlob(0), *keys).GetDataAvailableForReading(), body.size());
  // The cases follow the layout from front to back. The wrong magic is one above the right one; a
  // blob with only the magic passes that check and fails on the next read; a 31-byte MAC is wrong
  // in length and a zero one in value.
  const struct {
    const char* name;
    std::vector<uint8_t> payload;
    const char* message;
  } cases[] = {
      {"other magic", blob(0x46415254, 32), PacketProtection::kInvalidBuffer},
      {"nothing inside", cipher.Encrypt({}), PacketProtection::kInvalidBuffer},
      {"only the magic", cipher.Encrypt(Hex("46415253")), "Buffer: unable to read"},
      {"short MAC", blob(PacketHeader::kMagic, 31), PacketProtection::kBadSignature},
      {"zero MAC", blob(PacketHeader::kMagic, 32), PacketProtection::kBadSignature},
      {"a byte after the MAC", signedBlob(1), PacketProtection::kInvalidBuffer},
      {"a block after the MAC", signedBlob(16), PacketProtection::kInvalidBuffer},
  };
  for (const auto& c : cases) {
    try {
      PacketProtection::Unprotect(c.payload, *keys);
      ADD_FAILURE() << c.name;
    } catch (const net::Exception& e) {
      // Compares the start of the message only, since the buffer error is listed by its prefix.
      EXPECT_EQ(e.GetMessage().rfind(c.message, 0), 0u) << c.name << ": " << e.GetMessage();
    }
  }
}

TEST_F(PacketProtectionTest, APlainFrameIsNoProtectedOne) {
  // Passing keys to Packet::Get demands protection: a payload that was never enciphered is refused
  // and not taken as plaintext.
  net::Buffer frame = GetFileInfoPacket(std::string(40, 'p')).Serialize();
  ExpectRefused([&] { Packet::Get(frame, *keys); }, "plain frame opened with keys");
}

}  // namespace
}  // namespace corvane::orsolo
