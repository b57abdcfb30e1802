#include "Mac/Common/FoundationAdditions/NSData+VoZAdditions.h"

#include <openssl/err.h>
#include <openssl/evp.h>

#include <memory>

namespace VoZAdditions {
namespace {

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string lastOpenSslError() {
  unsigned long code = ERR_get_error();
  if (code == 0) return "unknown cipher failure";
  char buffer[256];
  ERR_error_string_n(code, buffer, sizeof buffer);
  ERR_clear_error();
  return buffer;
}

struct CipherContextDeleter {
  void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};

}  // namespace

corv::Bytes dataWithHexadecimal(std::string_view text) {
  std::size_t begin = 0, end = text.size();
  while (begin < end && hexDigit(text[begin]) < 0) ++begin;
  while (end > begin && hexDigit(text[end - 1]) < 0) --end;
  std::string digits(text.substr(begin, end - begin));
  if (digits.size() % 2 != 0) digits.insert(digits.begin(), '0');
  corv::Bytes out;
  out.reserve(digits.size() / 2);
  for (std::size_t i = 0; i + 1 < digits.size(); i += 2) {
    int high = hexDigit(digits[i]), low = hexDigit(digits[i + 1]);
    out.push_back(static_cast<std::uint8_t>(((high < 0 ? 0 : high) << 4) | (low < 0 ? 0 : low)));
  }
  return out;
}

corv::Bytes reverseBytes(const corv::Bytes& data) { return corv::Bytes(data.rbegin(), data.rend()); }

std::optional<corv::Bytes> _process3398WithFlagError(const corv::Bytes& data, const corv::Bytes& key, bool encrypt,
                                                     CipherError* error) {
  if (key.size() != 16) return std::nullopt;
  auto fail = [&](const char* step) -> std::optional<corv::Bytes> {
    if (error) *error = CipherError{step, lastOpenSslError()};
    return std::nullopt;
  };
  std::unique_ptr<EVP_CIPHER_CTX, CipherContextDeleter> ctx(EVP_CIPHER_CTX_new());
  if (!ctx) return fail("context");
  const unsigned char iv[16] = {};
  if (EVP_CipherInit_ex(ctx.get(), EVP_aes_128_cbc(), nullptr, key.data(), iv, encrypt ? 1 : 0) != 1)
    return fail("init");
  EVP_CIPHER_CTX_set_padding(ctx.get(), 1);  // PKCS#7
  corv::Bytes out(data.size() + 16);
  int written = 0, tail = 0;
  if (EVP_CipherUpdate(ctx.get(), out.data(), &written, data.data(), static_cast<int>(data.size())) != 1)
    return fail("update");
  if (EVP_CipherFinal_ex(ctx.get(), out.data() + written, &tail) != 1) return fail("final");
  out.resize(static_cast<std::size_t>(written + tail));
  return out;
}

std::optional<corv::Bytes> _process1452Error(const corv::Bytes& data, const corv::Bytes& key, CipherError* error) {
  return _process3398WithFlagError(data, key, true, error);
}

std::optional<corv::Bytes> _process2927Error(const corv::Bytes& data, const corv::Bytes& key, CipherError* error) {
  return _process3398WithFlagError(data, key, false, error);
}

}  // namespace VoZAdditions

namespace checksum {

std::optional<std::string> checksum(const corv::Bytes& data) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(data.data(), data.size(), digest, &length, EVP_md5(), nullptr) != 1) return std::nullopt;
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  for (unsigned int i = 0; i < length; ++i) {
    out.push_back(kDigits[digest[i] >> 4]);
    out.push_back(kDigits[digest[i] & 0xF]);
  }
  return out;
}

}  // namespace checksum
