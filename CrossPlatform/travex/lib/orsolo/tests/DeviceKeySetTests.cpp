/*
 * Pins down the byte layout of the secret that a device's keys are made from, then checks that
 * equal inputs give equal keys. The expected hex is written out by hand, so a change in
 * KeyMaterial shows up here and not only as two hosts that can't read each other.
 */
#include <gtest/gtest.h>

#include "CrossPlatform/travex/lib/orsolo/src/DeviceKeySet.h"
#include "Platform/net/tests/HexBytes.h"

namespace corvane::orsolo {
namespace {

using net::testing::Hex;
using net::testing::ToHex;

// The two numbers come first, then each field as the four words 0, n, 0, n and its n bytes. The
// password's n counts its closing zero byte, so "pw" gives 3 and an empty password still gives 1.
TEST(DeviceKeySetTest, KeyMaterialIsLaidOutBigEndianWithTheKitsBufferWords) {
  const struct {
    const char* name;
    std::vector<uint8_t> random;
    std::string password;
    const char* material;
  } cases[] = {
      {"both", Hex("abcd"), "pw",
       "00000011 00000007 00000000 00000002 00000000 00000002 abcd 00000000 00000003 00000000 00000003 707700"},
      {"empty random", {}, "pw",
       "00000011 00000007 00000000 00000000 00000000 00000000 00000000 00000003 00000000 00000003 707700"},
      {"empty password", Hex("abcd"), "",
       "00000011 00000007 00000000 00000002 00000000 00000002 abcd 00000000 00000001 00000000 00000001 00"},
  };
  for (const auto& c : cases) {
    net::SecureBytes material = DeviceKeySet::KeyMaterial(17, 7, c.random, c.password);
    EXPECT_EQ(ToHex(material), ToHex(Hex(c.material))) << c.name;
    // 41 is 8 bytes of numbers, 16 of words for each field and the password's zero byte: "both"
    // gives 41 + 2 + 2 = 45.
    EXPECT_EQ(material.size(), 41 + c.random.size() + c.password.size()) << c.name;
  }
}

TEST(DeviceKeySetTest, KeysComeFromTheMaterialAloneAndIgnoreThePeersPublicKey) {
  net::KeySetRef a = DeviceKeySet::Create(17, 7, Hex("abcd"), "pw");
  net::KeySetRef b = DeviceKeySet::Create(17, 7, Hex("abcd"), "pw");
  EXPECT_TRUE(a->GetPublicKey().empty());
  EXPECT_EQ(a->GetSymmetricKey().GetKey(), b->GetSymmetricKey().GetKey());
  EXPECT_EQ(a->GetSymmetricKey().GetIv(), b->GetSymmetricKey().GetIv());
  auto key = a->GetSymmetricKey().GetKey();
  b->ComputeKeys(Hex("0102030405"));
  EXPECT_EQ(b->GetSymmetricKey().GetKey(), key);
  // The key is SHA-256 of the material, the IV and MAC key follow from it.
  net::SecureBytes material = DeviceKeySet::KeyMaterial(17, 7, Hex("abcd"), "pw");
  EXPECT_EQ(ToHex(key), ToHex(net::SymmetricKey::FromSecret(material).GetKey()));
  EXPECT_EQ(a->GetMacKey().Sign({Hex("00")}), net::MacKey(material).Sign({Hex("00")}));
}

}  // namespace
}  // namespace corvane::orsolo
