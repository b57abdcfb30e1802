#pragma once
// The registry's configurations file: every device record with its peers, as XML.
//
//   <configurations hostId = "host-a">
//     <device id = "17"
//             serialNumber = "7"
//             channel = "2"
//             random = ""
//             password = "">
//       <peer channel = "0"
//             hostId = "host-b"/>
//       ... channels 1 and 2 ...
//     </device>
//   </configurations>
//
// The key material is not written: "random" and "password" go to the secret store under
// the record's id and serial number, and the file holds them empty. A file that holds
// them (one written elsewhere) is read as it stands. Values are escaped as XML entities;
// the file is written atomically with mode 0600.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "Platform/secrets/SecretStore.h"

namespace corvane::orsolo {

struct DeviceConfiguration {
  uint32_t id = 0;
  uint32_t serialNumber = 0;
  uint32_t channel = 0;
  std::vector<uint8_t> random;
  std::string password;
  std::array<std::string, 3> peerHostIds;

  bool operator==(const DeviceConfiguration&) const = default;
};

class ConfigurationsFile {
 public:
  static constexpr size_t kMaxSize = 1048576;

  // Raises the layer's error: the system's when the file cannot be opened or read,
  // "'%s' is bigger (%u) than expected. (%u)", "Unable to parse: %s (%s)",
  // "'%s' is not a valid config file.", "Device: %x:%d already exists." and, for a
  // channel above 2, the invalid-argument error (code 22).
  static std::vector<DeviceConfiguration> Load(const std::string& path, secrets::SecretStore& secrets);
  static std::vector<DeviceConfiguration> Parse(const std::string& text, const std::string& path,
                                                secrets::SecretStore& secrets);

  // Raises the layer's error when the file cannot be written or the secrets not kept.
  static void Save(const std::string& path, const std::string& hostId, const std::vector<DeviceConfiguration>& devices,
                   secrets::SecretStore& secrets);
  // The file's text; the key material stays out of it.
  static std::string Format(const std::string& hostId, const std::vector<DeviceConfiguration>& devices);

  // The secret store's names of a record's two values.
  static std::string RandomSecretName(uint32_t id, uint32_t serialNumber);
  static std::string PasswordSecretName(uint32_t id, uint32_t serialNumber);
};

}  // namespace corvane::orsolo
