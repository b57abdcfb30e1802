#pragma once
// MD5 digests (RFC 1321) in the two text forms the client uses: 32 lower-case
// hexadecimal digits, and the 24-character short form that stands in for the user's name
// in every event record. The digest itself comes from OpenSSL.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

typedef struct evp_md_ctx_st EVP_MD_CTX;

namespace uls {

class MD5 {
 public:
  MD5();
  // Hashes the whole text and finishes at once.
  explicit MD5(std::string_view text);
  ~MD5();
  MD5(const MD5&) = delete;
  MD5& operator=(const MD5&) = delete;

  // Back to a fresh state.
  void init();
  void update(const unsigned char* bytes, std::uint32_t count);
  void update(const char* chars, std::uint32_t count);
  // Pads and finishes the digest; a second call changes nothing.
  MD5& finalize();

  // Empty while the digest is not finished.
  std::string hexdigest() const;
  std::string b64digest() const;

 private:
  EVP_MD_CTX* ctx_ = nullptr;
  std::array<std::uint8_t, 16> digest_{};
  bool finalized_ = false;
};

std::string md5(std::string_view text);
std::string md5short(std::string_view text);

}  // namespace uls
