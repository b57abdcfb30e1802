#include "CrossPlatform/travex/lib/orsolo/src/DeviceKeySet.h"

#include "Platform/net/Exception.h"

namespace corvane::orsolo::DeviceKeySet {
namespace {

// The shared-secret object of a device: no public key, the key material as the secret.
class DeviceSharedSecret final : public net::SharedSecret {
 public:
  explicit DeviceSharedSecret(net::SecureBytes keyMaterial) : keyMaterial_(std::move(keyMaterial)) {}

  void Reset() override {}
  std::vector<uint8_t> GetPublicKey() const override { return {}; }
  net::SecureBytes ComputeSharedSecret(std::span<const uint8_t>) const override { return keyMaterial_; }

 private:
  net::SecureBytes keyMaterial_;
};

void AppendWord(net::SecureBytes& out, uint32_t word) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(word >> shift));
}

// The kit's serialized form of a byte run, with the little-endian tag it always carried here.
void AppendRun(net::SecureBytes& out, std::span<const uint8_t> bytes, bool zeroTerminated) {
  size_t length = bytes.size() + (zeroTerminated ? 1 : 0);
  if (length > UINT32_MAX - 64) NET_THROW("Device key material of %zu bytes is too long.", length);
  AppendWord(out, 0);
  AppendWord(out, static_cast<uint32_t>(length));
  AppendWord(out, 0);
  AppendWord(out, static_cast<uint32_t>(length));
  out.insert(out.end(), bytes.begin(), bytes.end());
  if (zeroTerminated) out.push_back(0);
}

}  // namespace

net::SecureBytes KeyMaterial(uint32_t id, uint32_t serialNumber, std::span<const uint8_t> random,
                             const std::string& password) {
  net::SecureBytes material;
  material.reserve(8 + 16 + random.size() + 16 + password.size() + 1);
  AppendWord(material, id);
  AppendWord(material, serialNumber);
  AppendRun(material, random, false);
  AppendRun(material, {reinterpret_cast<const uint8_t*>(password.data()), password.size()}, true);
  return material;
}

net::KeySetRef FromKeyMaterial(net::SecureBytes keyMaterial) {
  auto keySet = std::make_shared<net::KeySet>(std::make_unique<DeviceSharedSecret>(std::move(keyMaterial)));
  keySet->ComputeKeys({});
  return keySet;
}

net::KeySetRef Create(uint32_t id, uint32_t serialNumber, std::span<const uint8_t> random,
                      const std::string& password) {
  return FromKeyMaterial(KeyMaterial(id, serialNumber, random, password));
}

}  // namespace corvane::orsolo::DeviceKeySet
