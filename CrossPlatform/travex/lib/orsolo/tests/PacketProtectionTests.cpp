#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "CrossPlatform/travex/lib/orsolo/src/DeviceKeySet.h"
#include "CrossPlatform/travex/lib/orsolo/src/PacketProtection.h"
#include "CrossPlatform/travex/lib/orsolo/src/Parser.h"
#include "CrossPlatform/travex/lib/orsolo/tests/PacketCases.h"
#include "Mac/Common/tests/RunProgram.h"
#include "Mac/Common/tests/TempDir.h"

namespace corvane::orsolo {
namespace {

using namespace testing;

const std::vector<uint8_t> kRandom = Hex("c0ffee0102");
const std::string kPassword = "made-up password";

// Protected payloads computed by protect_reference.py from (secret, id, sequence, plaintext).
std::vector<std::string> ReferencePayloads(const std::vector<std::string>& lines) {
  corv::testing::TempDir folder;
  const std::string path = (folder / "reference-input").string();
  {
    std::ofstream input(path);
    for (const std::string& line : lines) input << line << "\n";
  }
  const corv::testing::ProgramResult reference =
      corv::testing::runProgram({"/usr/bin/python3", PROTECT_REFERENCE_SCRIPT}, path);
  EXPECT_EQ(reference.status, 0) << "protect_reference.py failed (python3-cryptography installed?)";
  std::vector<std::string> payloads;
  std::istringstream lines_out(reference.output);
  for (std::string line; std::getline(lines_out, line);) payloads.push_back(line);
  return payloads;
}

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

class PacketProtectionTest : public ::testing::Test {
 protected:
  void SetUp() override { Packets::StaticInit(); }

  net::KeySetRef keys = DeviceKeySet::Create(kDevice.id, kDevice.serialNumber, kRandom, kPassword);
};

TEST_F(PacketProtectionTest, EveryClassIsProtectedAsTheOutsideReferenceProtectsIt) {
  std::vector<PacketCase> cases = AllPacketCases();
  net::SecureBytes secret = DeviceKeySet::KeyMaterial(kDevice.id, kDevice.serialNumber, kRandom, kPassword);
  std::vector<std::string> lines;
  std::vector<uint64_t> sequences;
  for (size_t i = 0; i < cases.size(); ++i) {
    // Both directions' counts: from 1, and with bit 63 for the accepting side.
    uint64_t sequence = i % 2 == 0 ? i + 1 : (uint64_t{1} << 63) | (i + 1);
    sequences.push_back(sequence);
    char version[16];
    std::snprintf(version, sizeof version, "%08x", cases[i].version);
    lines.push_back(ToHex(secret) + " " + std::to_string(cases[i].id) + " " + std::to_string(sequence) + " " +
                    version + ToHex(Hex(cases[i].body)));
  }
  std::vector<std::string> reference = ReferencePayloads(lines);
  ASSERT_EQ(reference.size(), cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    net::Buffer frame = cases[i].make()->Serialize(*keys, sequences[i]);
    PacketHeader header = HeaderOf(frame);
    EXPECT_EQ(header.magic, PacketHeader::kMagic);
    EXPECT_EQ(header.version, 1u);
    EXPECT_EQ(header.id, cases[i].id) << cases[i].name;
    EXPECT_EQ(header.reserved, 0xFFFFFFFFu);
    EXPECT_EQ(header.keyMarker, 0u);
    EXPECT_EQ(ToHex(PayloadOf(frame).Readable()), reference[i]) << cases[i].name;
    EXPECT_EQ(header.payloadSize, reference[i].size() / 2) << cases[i].name;
  }
}

// The failures a protected frame may end in: never a packet.
void ExpectRefused(const std::function<void()>& open, const std::string& name) {
  try {
    open();
    ADD_FAILURE() << name << " yielded a packet";
  } catch (const net::Exception& e) {
    const std::string& m = e.GetMessage();
    bool known = m.rfind(net::SymmetricKey::kDecryptFailed, 0) == 0 || m == PacketProtection::kInvalidBuffer ||
                 m == PacketProtection::kBadSignature || m.rfind("Buffer: ", 0) == 0;
    EXPECT_TRUE(known) << name << ": " << m;
  }
}

TEST_F(PacketProtectionTest, EveryFlippedPayloadByteIsRefused) {
  net::Buffer frame = PingPacket(kDevice, "host-a", true, 59866, 1, 2).Serialize(*keys, 7);
  PacketHeader header = HeaderOf(frame);
  net::Buffer sealed = PayloadOf(frame);
  std::vector<uint8_t> payload(sealed.Readable().begin(), sealed.Readable().end());
  for (size_t i = 0; i < payload.size(); ++i) {
    std::vector<uint8_t> tampered = payload;
    tampered[i] ^= 0x01;
    ExpectRefused([&] { Packet::Get(header, net::Buffer::FromBytes(tampered), *keys); }, "byte " + std::to_string(i));
  }
}

TEST_F(PacketProtectionTest, OtherDevicesKeysOpenNothing) {
  net::Buffer frame = ClientHelloPacket("host-a", Abc()).Serialize(*keys);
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
    net::Buffer copy = net::Buffer::FromBytes(frame.Readable());
    ExpectRefused([&] { Packet::Get(copy, *other.keys); }, other.name);
  }
  // The channel is no part of the keys: another channel's record of the device opens it.
  net::Buffer copy = net::Buffer::FromBytes(frame.Readable());
  EXPECT_NE(Packet::Get(copy, *DeviceKeySet::Create(kDevice.id, kDevice.serialNumber, kRandom, kPassword)), nullptr);
}

TEST_F(PacketProtectionTest, TruncatedFramesAreRefusedOrWaitForTheirBytes) {
  net::Buffer frame = GlobalDataPacket("host-a", net::Buffer::FromText(std::string(100, 'x'))).Serialize(*keys, 3);
  PacketHeader header = HeaderOf(frame);
  net::Buffer sealed = PayloadOf(frame);
  std::span<const uint8_t> payload = sealed.Readable();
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

TEST_F(PacketProtectionTest, AFrameRelabelledWithAnotherIdFailsItsSignature) {
  const struct {
    const char* name;
    Packet::Ptr packet;
    uint32_t relabelled;
  } cases[] = {
      {"beacon as ping", std::make_unique<BeaconPacket>(kDevice, "host-a", true, 59868, 5, 6), 3},
      {"client hello as server hello", std::make_unique<ClientHelloPacket>("host-a", Abc()), 5},
      {"commit as abort", std::make_unique<TransactionCommitPacket>(kDevice, SampleGuid()), 19},
  };
  for (const auto& c : cases) {
    net::Buffer frame = c.packet->Serialize(*keys);
    PacketHeader header = HeaderOf(frame);
    header.id = c.relabelled;
    try {
      Packet::Get(header, PayloadOf(frame), *keys);
      ADD_FAILURE() << c.name;
    } catch (const net::Exception& e) {
      EXPECT_EQ(e.GetMessage(), PacketProtection::kBadSignature) << c.name;
    }
  }
}

TEST_F(PacketProtectionTest, AFrameOpensOnlyWithTheSequenceItWasSentWith) {
  net::Buffer frame = HeartbeatPacket(1, 2).Serialize(*keys, 41);
  PacketHeader header = HeaderOf(frame);
  EXPECT_NE(Packet::Get(header, PayloadOf(frame), *keys, 41), nullptr);
  EXPECT_NE(Packet::Get(header, PayloadOf(frame), *keys), nullptr);  // unchecked
  for (uint64_t expected : {uint64_t{40}, uint64_t{42}, uint64_t{0}, (uint64_t{1} << 63) | 41}) {
    try {
      Packet::Get(header, PayloadOf(frame), *keys, expected);
      ADD_FAILURE() << expected;
    } catch (const net::Exception& e) {
      EXPECT_EQ(e.GetMessage(), PacketProtection::kBadSignature);
    }
  }
  auto opened = PacketProtection::Unprotect(header.id, PayloadOf(frame).Readable(), *keys);
  EXPECT_EQ(opened.sequence, 41u);
}

TEST_F(PacketProtectionTest, RefusesInnerBlobsThatAreNotWellFormed) {
  // Blobs enciphered with the right keys, so that only their inner layout is wrong.
  const net::SymmetricKey& cipher = keys->GetSymmetricKey();
  net::MacKey::Mac mac{};
  auto blob = [&](uint32_t magic, uint32_t macLength) {
    net::Buffer inner(4 + 8 + 16 + 4 + 16 + macLength);
    inner.WriteU32(magic);
    inner.WriteU64(0);
    inner.WriteBuffer(net::Buffer::FromText("\x00\x00\x00\x01"));
    inner.WriteBuffer(net::Buffer::FromBytes(std::span(mac).first(macLength)));
    return cipher.Encrypt(inner.Readable());
  };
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
  };
  for (const auto& c : cases) {
    try {
      PacketProtection::Unprotect(13, c.payload, *keys);
      ADD_FAILURE() << c.name;
    } catch (const net::Exception& e) {
      EXPECT_EQ(e.GetMessage().rfind(c.message, 0), 0u) << c.name << ": " << e.GetMessage();
    }
  }
}

TEST_F(PacketProtectionTest, APlainFrameIsNoProtectedOne) {
  net::Buffer frame = GetFileInfoPacket(std::string(40, 'p')).Serialize();
  ExpectRefused([&] { Packet::Get(frame, *keys); }, "plain frame opened with keys");
}

}  // namespace
}  // namespace corvane::orsolo
