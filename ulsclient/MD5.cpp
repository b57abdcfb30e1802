#include "ulsclient/MD5.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace uls {

MD5::MD5() { init(); }

MD5::MD5(std::string_view text) {
  init();
  update(text.data(), static_cast<std::uint32_t>(text.size()));
  finalize();
}

MD5::~MD5() { EVP_MD_CTX_free(ctx_); }

void MD5::init() {
  if (!ctx_) ctx_ = EVP_MD_CTX_new();
  if (!ctx_ || EVP_DigestInit_ex(ctx_, EVP_md5(), nullptr) != 1) throw std::runtime_error("MD5 unavailable");
  digest_.fill(0);
  finalized_ = false;
}

void MD5::update(const unsigned char* bytes, std::uint32_t count) {
  if (finalized_ || count == 0) return;
  EVP_DigestUpdate(ctx_, bytes, count);
}

void MD5::update(const char* chars, std::uint32_t count) {
  update(reinterpret_cast<const unsigned char*>(chars), count);
}

MD5& MD5::finalize() {
  if (finalized_) return *this;
  unsigned int length = 0;
  EVP_DigestFinal_ex(ctx_, digest_.data(), &length);
  EVP_MD_CTX_reset(ctx_);
  finalized_ = true;
  return *this;
}

std::string MD5::hexdigest() const {
  if (!finalized_) return {};
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(32);
  for (std::uint8_t b : digest_) {
    out.push_back(kHex[b >> 4]);
    out.push_back(kHex[b & 15]);
  }
  return out;
}

// Base64 of the 16 bytes, three at a time; the sixth group holds the last byte followed by
// two zero bytes and keeps all four characters, so the text is always 24 characters.
std::string MD5::b64digest() const {
  if (!finalized_) return {};
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve(24);
  for (std::size_t i = 0; i < digest_.size(); i += 3) {
    std::uint32_t group = std::uint32_t(digest_[i]) << 16;
    if (i + 1 < digest_.size()) group |= std::uint32_t(digest_[i + 1]) << 8;
    if (i + 2 < digest_.size()) group |= digest_[i + 2];
    for (int shift = 18; shift >= 0; shift -= 6) out.push_back(kAlphabet[(group >> shift) & 63]);
  }
  return out;
}

std::string md5(std::string_view text) { return MD5(text).hexdigest(); }

std::string md5short(std::string_view text) { return MD5(text).b64digest(); }

}  // namespace uls
