/*
 * Does Diffie-Hellman in the 8192-bit MODP group through OpenSSL's EVP interface: it generates a
 * key pair or rebuilds one from a private value, exports the public value and derives the secret
 * shared with a peer. Generate and FromData return a raw key that the caller must own, which here
 * goes straight into a smart pointer. Peer values are imported by the same FromData as private
 * keys, then checked before derivation. OpenSSL failures are raised as OpenSslError.
 */
#include "Platform/net/DHSharedSecret.h"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>

#include "Platform/net/OpenSslError.h"

namespace net {
namespace {

// The group is also fixed by the literal in Generate, the prime in FromPrivateKey and the size
// limit in ComputeSharedSecret; all four must change together.
constexpr char kGroup[] = "modp_8192";

struct ContextDeleter {
  void operator()(EVP_PKEY_CTX* ctx) const { EVP_PKEY_CTX_free(ctx); }
};
using KeyContext = std::unique_ptr<EVP_PKEY_CTX, ContextDeleter>;
struct BigNumberDeleter {
  // Wipes the number before freeing it, since some of these hold private values.
  void operator()(BIGNUM* n) const { BN_clear_free(n); }
};
using BigNumber = std::unique_ptr<BIGNUM, BigNumberDeleter>;
struct ParamBuildDeleter {
  void operator()(OSSL_PARAM_BLD* b) const { OSSL_PARAM_BLD_free(b); }
};
struct ParamDeleter {
  void operator()(OSSL_PARAM* p) const { OSSL_PARAM_free(p); }
};

EVP_PKEY* Generate() {
  KeyContext ctx(EVP_PKEY_CTX_new_from_name(nullptr, "DH", nullptr));
  // A writable array because the parameter constructor takes a non-const pointer. The parameter
  // refers to it without copying, so it must outlive the set_params call; length 0 means up to the
  // terminator.
  char group[] = "modp_8192";
  OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_PKEY_PARAM_GROUP_NAME, group, 0), OSSL_PARAM_END};
  EVP_PKEY* key = nullptr;
  // The order matters: the group can be set only after keygen_init and must be set before
  // generation.
  if (!ctx || EVP_PKEY_keygen_init(ctx.get()) != 1 || EVP_PKEY_CTX_set_params(ctx.get(), params) != 1 ||
      EVP_PKEY_generate(ctx.get(), &key) != 1) {
    throw OpenSslError(NET_HERE, "Diffie-Hellman key generation failed");
  }
  return key;
}

// A key of the group from its public value and, when given, its private value.
EVP_PKEY* FromData(const BIGNUM* publicValue, const BIGNUM* privateValue) {
  // The builder keeps pointers to the pushed numbers until OSSL_PARAM_BLD_to_param, so both values
  // must stay alive until then.
  std::unique_ptr<OSSL_PARAM_BLD, ParamBuildDeleter> build(OSSL_PARAM_BLD_new());
  if (!build || OSSL_PARAM_BLD_push_utf8_string(build.get(), OSSL_PKEY_PARAM_GROUP_NAME, kGroup, 0) != 1 ||
      OSSL_PARAM_BLD_push_BN(build.get(), OSSL_PKEY_PARAM_PUB_KEY, publicValue) != 1 ||
      (privateValue != nullptr && OSSL_PARAM_BLD_push_BN(build.get(), OSSL_PKEY_PARAM_PRIV_KEY, privateValue) != 1)) {
    throw OpenSslError(NET_HERE, "Diffie-Hellman parameters failed");
  }
  std::unique_ptr<OSSL_PARAM, ParamDeleter> params(OSSL_PARAM_BLD_to_param(build.get()));
  KeyContext ctx(EVP_PKEY_CTX_new_from_name(nullptr, "DH", nullptr));
  EVP_PKEY* key = nullptr;
  // Without a private value only the public half is imported, which is all a peer's key has.
  int selection = privateValue != nullptr ? EVP_PKEY_KEYPAIR : EVP_PKEY_PUBLIC_KEY;
  if (!params || !ctx || EVP_PKEY_fromdata_init(ctx.get()) != 1 ||
      EVP_PKEY_fromdata(ctx.get(), &key, selection, params.get()) != 1) {
    throw OpenSslError(NET_HERE, "Diffie-Hellman key import failed");
  }
  return key;
}

// Reads the bytes as an unsigned big-endian number: 01 00 gives 256.
BigNumber FromBytes(std::span<const uint8_t> bytes) {
  BigNumber n(BN_bin2bn(bytes.data(), static_cast<int>(bytes.size()), nullptr));
  if (!n) throw OpenSslError(NET_HERE, "BN_bin2bn failed");
  return n;
}

}  // namespace

void DHSharedSecret::KeyDeleter::operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }

DHSharedSecret::DHSharedSecret() : key_(Generate()) {}

DHSharedSecret::DHSharedSecret(EVP_PKEY* key) : key_(key) {}

DHSharedSecret::~DHSharedSecret() = default;

// The group's generator is 2, so a private value of 3 would give the public value 8. The public
// half has to be computed because FromData requires one.
std::unique_ptr<DHSharedSecret> DHSharedSecret::FromPrivateKey(std::span<const uint8_t> privateKey) {
  // public = 2^private mod p, computed from the group's own prime.
  BigNumber privateValue = FromBytes(privateKey);
  BigNumber p(BN_get_rfc3526_prime_8192(nullptr));
  BigNumber publicValue(BN_new());
  BigNumber two(BN_new());
  std::unique_ptr<BN_CTX, decltype(&BN_CTX_free)> bnContext(BN_CTX_new(), BN_CTX_free);
  if (!p || !publicValue || !two || !bnContext || BN_set_word(two.get(), 2) != 1 ||
      BN_mod_exp(publicValue.get(), two.get(), privateValue.get(), p.get(), bnContext.get()) != 1) {
    throw OpenSslError(NET_HERE, "Diffie-Hellman public value failed");
  }
  return std::unique_ptr<DHSharedSecret>(new DHSharedSecret(FromData(publicValue.get(), privateValue.get())));
}

// The new key is generated before the old one is released, so a failure leaves the present key in
// place.
void DHSharedSecret::Reset() { key_.reset(Generate()); }

std::vector<uint8_t> DHSharedSecret::GetPublicKey() const {
  // Starting from null makes OpenSSL allocate the number; it then belongs to this function, hence
  // the wrapper below.
  BIGNUM* value = nullptr;
  if (EVP_PKEY_get_bn_param(key_.get(), OSSL_PKEY_PARAM_PUB_KEY, &value) != 1) {
    throw OpenSslError(NET_HERE, "Diffie-Hellman public value unavailable");
  }
  BigNumber publicValue(value);
  // This is the shortest length that holds the value, so the result has no leading zeros and can
  // be under 1024 bytes.
  std::vector<uint8_t> bytes(static_cast<size_t>(BN_num_bytes(publicValue.get())));
  BN_bn2bin(publicValue.get(), bytes.data());
  return bytes;
}

SecureBytes DHSharedSecret::ComputeSharedSecret(std::span<const uint8_t> peerPublicKey) const {
  // 1024 bytes is 8192 / 8, the size of the prime. The limit also keeps the cast to int in
  // FromBytes in range.
  if (peerPublicKey.empty() || peerPublicKey.size() > 1024) {
    NET_THROW("Invalid Diffie-Hellman public value of %zu bytes.", peerPublicKey.size());
  }
  BigNumber peerValue = FromBytes(peerPublicKey);
  std::unique_ptr<EVP_PKEY, KeyDeleter> peer(FromData(peerValue.get(), nullptr));
  KeyContext check(EVP_PKEY_CTX_new_from_pkey(nullptr, peer.get(), nullptr));
  // Has to precede derivation: a peer value of 1, for instance, would make the secret 1 whatever
  // the private key.
  if (!check || EVP_PKEY_public_check(check.get()) != 1) {
    throw OpenSslError(NET_HERE, "Invalid Diffie-Hellman public value");
  }
  KeyContext ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, key_.get(), nullptr));
  size_t size = 0;
  // The derive call with a null output only reports the size to allocate.
  if (!ctx || EVP_PKEY_derive_init(ctx.get()) != 1 || EVP_PKEY_derive_set_peer(ctx.get(), peer.get()) != 1 ||
      EVP_PKEY_derive(ctx.get(), nullptr, &size) != 1) {
    throw OpenSslError(NET_HERE, "Diffie-Hellman derivation failed");
  }
  SecureBytes secret(size);
  if (EVP_PKEY_derive(ctx.get(), secret.data(), &size) != 1) {
    throw OpenSslError(NET_HERE, "Diffie-Hellman derivation failed");
  }
  // The second call stores the number of bytes actually written, which may be less than was
  // reserved.
  secret.resize(size);
  // The library pads to the prime's size only when asked; drop any leading zero all the same.
  size_t zeros = 0;
  while (zeros < secret.size() && secret[zeros] == 0) ++zeros;
  // 00 00 7F 10 becomes 7F 10, so the length varies from one secret to another and callers cannot
  // assume 1024 bytes.
  secret.erase(secret.begin(), secret.begin() + static_cast<std::ptrdiff_t>(zeros));
  return secret;
}

}  // namespace net
