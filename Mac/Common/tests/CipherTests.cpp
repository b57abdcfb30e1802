#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "Mac/Common/FoundationAdditions/NSData+VoZAdditions.h"
#include "Mac/Common/FoundationAdditions/NSString+QBAnalytics.h"
#include "Mac/Common/tests/RunProgram.h"

namespace {

using corv::Bytes;

Bytes randomBytes(std::mt19937& rng, std::size_t count) {
  Bytes out(count);
  for (auto& b : out) b = static_cast<std::uint8_t>(rng());
  return out;
}

std::string hexOf(const Bytes& bytes) {
  std::string out;
  char buf[3];
  for (auto b : bytes) {
    std::snprintf(buf, sizeof buf, "%02x", b);
    out += buf;
  }
  return out;
}

class TempDir {
 public:
  TempDir() {
    char pattern[] = "/tmp/corv-cipher-XXXXXX";
    path_ = mkdtemp(pattern);
  }
  ~TempDir() { std::filesystem::remove_all(path_); }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

TEST(ResourceCipher, MatchesOpensslEncForTheSameKeyAndZeroIv) {
  std::mt19937 rng(std::random_device{}());
  TempDir dir;
  for (std::size_t size : {0u, 1u, 15u, 16u, 17u, 1000u}) {
    SCOPED_TRACE(size);
    Bytes key = randomBytes(rng, 16), plain = randomBytes(rng, size);
    auto in = dir.path() / "plain", out = dir.path() / "cipher";
    std::ofstream(in, std::ios::binary).write(reinterpret_cast<const char*>(plain.data()),
                                              static_cast<std::streamsize>(plain.size()));
    auto result = corv::testing::runProgram({"openssl", "enc", "-aes-128-cbc", "-K", hexOf(key), "-iv",
                                             std::string(32, '0'), "-in", in.string(), "-out", out.string()});
    ASSERT_EQ(result.status, 0) << "openssl enc failed";
    std::ifstream file(out, std::ios::binary);
    Bytes reference((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());

    auto ours = VoZAdditions::_process1452Error(plain, key);
    ASSERT_TRUE(ours.has_value());
    EXPECT_EQ(*ours, reference);
    EXPECT_EQ(ours->size() % 16, 0u);
    EXPECT_GT(ours->size(), plain.size());
    EXPECT_LE(ours->size(), plain.size() + 16);
    EXPECT_EQ(VoZAdditions::_process2927Error(*ours, key), plain);
  }
}

TEST(ResourceCipher, KeyOfWrongLengthGivesNothingAndNoError) {
  for (std::size_t length : {0u, 15u, 17u, 32u}) {
    VoZAdditions::CipherError error{"untouched", ""};
    EXPECT_FALSE(VoZAdditions::_process3398WithFlagError(Bytes{1, 2, 3}, Bytes(length, 7), true, &error));
    EXPECT_FALSE(VoZAdditions::_process3398WithFlagError(Bytes(16, 1), Bytes(length, 7), false, &error));
    EXPECT_EQ(error.step, "untouched");
  }
}

TEST(ResourceCipher, CorruptCiphertextReportsTheFailingStep) {
  Bytes key(16, 0x42);
  VoZAdditions::CipherError error;
  // Not a multiple of the block size: the final step fails.
  EXPECT_FALSE(VoZAdditions::_process2927Error(Bytes(15, 1), key, &error));
  EXPECT_EQ(error.step, "final");
  EXPECT_FALSE(error.message.empty());
  // Deciphering with another key fails on the padding (or, rarely, yields other bytes).
  auto cipher = VoZAdditions::_process1452Error(Bytes{'s', 'e', 'c', 'r', 'e', 't'}, key);
  ASSERT_TRUE(cipher);
  auto wrong = VoZAdditions::_process2927Error(*cipher, Bytes(16, 0x43));
  EXPECT_NE(wrong, std::optional<Bytes>(Bytes{'s', 'e', 'c', 'r', 'e', 't'}));
}

TEST(Checksum, Rfc1321Vectors) {
  const std::pair<const char*, const char*> vectors[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const auto& [text, digest] : vectors) {
    EXPECT_EQ(QBAnalytics::checksum(text), std::optional<std::string>(digest)) << text;
    std::string_view view(text);
    EXPECT_EQ(checksum::checksum(Bytes(view.begin(), view.end())), std::optional<std::string>(digest));
  }
}

TEST(Checksum, TextEncodings) {
  EXPECT_EQ(QBAnalytics::checksumUsingEncoding("abc", QBAnalytics::TextEncoding::kASCII),
            std::optional<std::string>("900150983cd24fb0d6963f7d28e17f72"));
  EXPECT_EQ(QBAnalytics::checksumUsingEncoding("\xC3\xA9", QBAnalytics::TextEncoding::kASCII), std::nullopt);
  EXPECT_EQ(QBAnalytics::checksumUsingEncoding("\xFF", QBAnalytics::TextEncoding::kUTF8), std::nullopt);
  // "a" in UTF-16LE is 61 00.
  EXPECT_EQ(QBAnalytics::checksumUsingEncoding("a", QBAnalytics::TextEncoding::kUTF16LE),
            checksum::checksum(Bytes{0x61, 0x00}));
  EXPECT_EQ(QBAnalytics::checksumUsingEncoding("a", QBAnalytics::TextEncoding::kUTF16BE),
            checksum::checksum(Bytes{0x00, 0x61}));
}

}  // namespace
