/*
 * Checks the AES-256-CBC, HMAC-SHA-256 and Diffie-Hellman classes against published vectors, small
 * values worked by hand, and each other. DHSharedSecret combines its own private value with the
 * peer's public value into shared bytes, and KeySet builds on it to give both sides the same
 * symmetric key and MAC key. Rejected input is expected to raise an Exception, whereas a MAC
 * mismatch is an ordinary false result.
 */
#include <gtest/gtest.h>
#include <openssl/crypto.h>

#include <cstring>

#include <openssl/bn.h>

#include "Platform/net/DHSharedSecret.h"
#include "Platform/net/Exception.h"
#include "Platform/net/KeySet.h"
#include "Platform/net/tests/HexBytes.h"

namespace net {
namespace {

using testing::Hex;
using testing::ToHex;

// Views the text without its terminating zero and copies nothing, so the text must outlive the
// span. The length stops at the first zero byte, which is why binary values go through Hex
// instead.
std::span<const uint8_t> Bytes(const char* text) { return {reinterpret_cast<const uint8_t*>(text), std::strlen(text)}; }

TEST(SymmetricKeyTest, DerivesKeyAndIvAsBytesToKeyWithSha256) {
  // key = SHA-256(secret), IV = SHA-256(key || secret)[0..16), computed with Python's hashlib.
  SymmetricKey key = SymmetricKey::FromSecret(Bytes("corvane shared secret"));
  EXPECT_EQ(ToHex(key.GetKey()), "938d3f3334d2bb3e2eeaa32c5a143e89af77d65064b3542debcf9f272d21d683");
  EXPECT_EQ(ToHex(key.GetIv()), "0d59784ce41dd5b20b7d5ab1cf058c89");
}

TEST(SymmetricKeyTest, MatchesTheAes256CbcVectorsOfSp800_38a) {
  // NIST SP 800-38A, F.2.5 (CBC-AES256.Encrypt); PKCS#7 adds one block of padding.
  auto key = Hex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
  auto iv = Hex("000102030405060708090a0b0c0d0e0f");
  auto plaintext = Hex(
      "6bc1bee22e409f96e93d7e117393172a ae2d8a571e03ac9c9eb76fac45af8e51"
      "30c81c46a35ce411e5fbc1191a0a52ef f69f2445df4f9b17ad2b417be66c3710");
  SymmetricKey cipher(SecureBytes(key.begin(), key.end()), SecureBytes(iv.begin(), iv.end()));
  std::vector<uint8_t> ciphertext = cipher.Encrypt(plaintext);
  ASSERT_EQ(ciphertext.size(), 80u);
  // The published vector covers only the four plaintext blocks. The fifth, the padding block, is
  // checked by the decryption below.
  EXPECT_EQ(ToHex(std::span(ciphertext).first(64)),
            "f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d"
            "39f23369a9d9bacfa530e26304231461b2eb05e2c39be9fcda6c19078c6a9d1b");
  auto back = cipher.Decrypt(ciphertext);
  EXPECT_EQ(ToHex(back), ToHex(plaintext));
}

TEST(SymmetricKeyTest, APacketLargerThanTheSecureHeapDecrypts) {
  // The peer layer's secure heap is 64 KiB; a tunnel carries packets of a MiB and more.
  ASSERT_NE(CRYPTO_secure_malloc_init(65536, 32), 0);
  SymmetricKey cipher = SymmetricKey::FromSecret(Bytes("shared"));
  // The extra 333 bytes leave the last block partly filled: 333 % 16 = 13, so 3 bytes of padding
  // follow and the ciphertext has 1048912 bytes.
  std::vector<uint8_t> large((1u << 20) + 333);
  // The pattern repeats every 251 bytes, which is no multiple of the 16-byte block, so a lost or
  // swapped block would show.
  for (size_t i = 0; i < large.size(); ++i) large[i] = static_cast<uint8_t>(i * 7 % 251);
  // The plaintext is about sixteen times the size of the secure heap, so Decrypt must not depend
  // on that heap for its result.
  auto back = cipher.Decrypt(cipher.Encrypt(large));
  EXPECT_TRUE(std::equal(back.begin(), back.end(), large.begin(), large.end()));
}

TEST(SymmetricKeyTest, ABadPaddingOrLengthIsADecryptFailure) {
  SymmetricKey cipher = SymmetricKey::FromSecret(Bytes("one"));
  SymmetricKey other = SymmetricKey::FromSecret(Bytes("two"));
  // The message fills one block exactly, so the ciphertext is 32 bytes: the message and a block of
  // padding. Without the second block the text ends in "g", 0x67, which is no valid padding length
  // for a 16-byte block.
  std::vector<uint8_t> ciphertext = cipher.Encrypt(Bytes("sixteen byte msg"));
  const struct {
    const char* name;
    std::vector<uint8_t> input;
    const SymmetricKey* key;
  } cases[] = {
      {"other key", ciphertext, &other},
      {"cut by one block", std::vector<uint8_t>(ciphertext.begin(), ciphertext.end() - 16), &cipher},
      {"not a whole block", std::vector<uint8_t>(ciphertext.begin(), ciphertext.end() - 1), &cipher},
      {"empty", {}, &cipher},
  };
  for (const auto& c : cases) {
    try {
      c.key->Decrypt(c.input);
      // A wrong key may, rarely, leave a valid padding; the callers' MAC catches that.
      if (std::string(c.name) != "other key") ADD_FAILURE() << c.name << " decrypted";
    } catch (const Exception& e) {
      // rfind from position 0 matches only at the start, so each failure must begin with the same
      // text, whatever detail follows it.
      EXPECT_EQ(e.GetMessage().rfind(SymmetricKey::kDecryptFailed, 0), 0u) << c.name << ": " << e.GetMessage();
    }
  }
}

TEST(MacKeyTest, MatchesRfc4231TestCase2) {
  auto key = Bytes("Jefe");
  MacKey mac(SecureBytes(key.begin(), key.end()));
  MacKey::Mac whole = mac.Sign({Bytes("what do ya want for nothing?")});
  EXPECT_EQ(ToHex(whole), "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
  // Parts are signed as one message.
  EXPECT_EQ(mac.Sign({Bytes("what do ya "), Bytes(""), Bytes("want for nothing?")}), whole);
  EXPECT_TRUE(MacKey::Equal(whole, mac.Sign({Bytes("what do ya want for nothing?")})));
  EXPECT_FALSE(MacKey::Equal(whole, mac.Sign({Bytes("what do ya want for nothing!")})));
  // An equal prefix is not enough: a MAC one byte short must compare unequal.
  EXPECT_FALSE(MacKey::Equal(whole, std::span(whole).first(31)));
}

TEST(DHSharedSecretTest, BothSidesComputeTheSameSecret) {
  DHSharedSecret a;
  DHSharedSecret b;
  std::vector<uint8_t> publicA = a.GetPublicKey();
  std::vector<uint8_t> publicB = b.GetPublicKey();
  // The prime has 8192 bits, 1024 bytes, so no public value is longer, though one may be shorter.
  EXPECT_LE(publicA.size(), 1024u);
  EXPECT_NE(publicA[0], 0);  // the fewest bytes that hold it
  SecureBytes secretA = a.ComputeSharedSecret(publicB);
  SecureBytes secretB = b.ComputeSharedSecret(publicA);
  EXPECT_EQ(secretA, secretB);
  EXPECT_NE(secretA[0], 0);
  // Reset replaces the private value, so a public key handed out before it no longer belongs to
  // this side.
  a.Reset();
  EXPECT_NE(a.GetPublicKey(), publicA);
}

TEST(DHSharedSecretTest, ASecretWithLeadingZeroBytesIsSentWithoutThem) {
  // Private values 3 and 5: public values 2^3 and 2^5, secret 2^15 = 0x8000, which is
  // 1022 zero bytes and then 80 00 at the prime's full width.
  auto a = DHSharedSecret::FromPrivateKey(Hex("03"));
  auto b = DHSharedSecret::FromPrivateKey(Hex("05"));
  EXPECT_EQ(ToHex(a->GetPublicKey()), "08");
  EXPECT_EQ(ToHex(b->GetPublicKey()), "20");
  // Each side raises the other's public value to its own private value: 0x20^3 and 0x08^5 are both
  // 32768. Both must also drop leading zeros alike, or keys derived from the bytes would differ.
  EXPECT_EQ(ToHex(a->ComputeSharedSecret(b->GetPublicKey())), "8000");
  EXPECT_EQ(ToHex(b->ComputeSharedSecret(a->GetPublicKey())), "8000");
  // A public value given with leading zeros reads as the same integer.
  EXPECT_EQ(ToHex(a->ComputeSharedSecret(Hex("0000000020"))), "8000");
}

TEST(DHSharedSecretTest, RefusesPeerValuesOutsideTheGroup) {
  DHSharedSecret side;
  std::vector<uint8_t> prime(1024);
  // Given a null argument, the call allocates the number, and the caller has to free it.
  BIGNUM* p = BN_get_rfc3526_prime_8192(nullptr);
  BN_bn2bin(p, prime.data());
  BN_free(p);
  std::vector<uint8_t> primeMinusOne = prime;
  // The prime is odd, so its last byte is at least 1 and the subtraction needs no borrow.
  primeMinusOne.back() -= 1;
  // With 0, 1, p - 1 or p as the peer's value, the secret could only be 0, 1 or p - 1, whatever
  // the private value is. The last case is longer than the prime itself.
  const struct {
    const char* name;
    std::vector<uint8_t> value;
  } cases[] = {
      {"empty", {}},
      {"zero", Hex("00")},
      {"one", Hex("01")},
      {"p - 1", primeMinusOne},
      {"p", prime},
      {"1025 bytes", std::vector<uint8_t>(1025, 0x11)},
  };
  for (const auto& c : cases) {
    EXPECT_THROW(side.ComputeSharedSecret(c.value), Exception) << c.name;
  }
}

TEST(KeySetTest, TwoDiffieHellmanKeySetsAgreeOnAllKeys) {
  KeySet a(std::make_unique<DHSharedSecret>());
  KeySet b(std::make_unique<DHSharedSecret>());
  EXPECT_FALSE(a.HasKeys());
  // Until ComputeKeys has run, asking for a key raises an Exception instead of returning an empty
  // one.
  EXPECT_THROW(a.GetSymmetricKey(), Exception);
  a.ComputeKeys(b.GetPublicKey());
  // The first side's public key must still be the same after it has computed its keys, since the
  // peer may ask for it later.
  b.ComputeKeys(a.GetPublicKey());
  EXPECT_EQ(a.GetSymmetricKey().GetKey(), b.GetSymmetricKey().GetKey());
  EXPECT_EQ(a.GetSymmetricKey().GetIv(), b.GetSymmetricKey().GetIv());
  // The MAC keys are compared through what they sign.
  EXPECT_EQ(a.GetMacKey().Sign({Bytes("x")}), b.GetMacKey().Sign({Bytes("x")}));
  std::vector<uint8_t> sealed = a.GetSymmetricKey().Encrypt(Bytes("hello peer"));
  auto opened = b.GetSymmetricKey().Decrypt(sealed);
  EXPECT_EQ(std::string(opened.begin(), opened.end()), "hello peer");
}

}  // namespace
}  // namespace net
