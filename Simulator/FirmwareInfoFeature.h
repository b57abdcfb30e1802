#pragma once
// Firmware information (0x0003) of a simulated device: its firmware entities, unit id,
// product ids, extended model id and serial number. The identity can be swapped while the
// device runs (a firmware update), so that a host sees a changed firmware text.
//
//   function 0  -> count, unit id (4), transport (2), pid1, pid2, pid3 (2 each), ext. model id
//   function 1  p0 = entity -> type, prefix (3), BCD version (2), BCD build (2), flags, extra (7)
//                 an entity beyond the count answers OutOfRange
//   function 2  -> serial number (12 bytes); a device without one answers InvalidFunctionId

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Simulator/VextorFeature.h"

namespace sim {

inline constexpr uint16_t kFeatureFirmwareInfo = 0x0003;

struct FirmwareEntity {
  uint8_t type = 0;             // low four bits; 0 is the main firmware
  std::string prefix = "MPM";   // three characters
  uint16_t bcdVersion = 0;
  uint16_t bcdBuild = 0;
  uint8_t flags = 0;            // bit 0: active
  std::array<uint8_t, 7> extra{};
};

struct FirmwareIdentity {
  std::vector<FirmwareEntity> entities;
  uint32_t unitId = 0;
  uint16_t transport = 0;
  uint16_t pid1 = 0;
  uint16_t pid2 = 0;
  uint16_t pid3 = 0;
  uint8_t extendedModelId = 0;
  std::optional<std::array<uint8_t, 12>> serialNumber;
};

// A main firmware "MPM" (active) and a boot loader "BOT", unit id and serial set.
FirmwareIdentity typicalFirmware();

// The identity a feature serves; thread-safe.
class FirmwareInfoState {
 public:
  explicit FirmwareInfoState(FirmwareIdentity identity);
  FirmwareIdentity identity() const;
  // Replaces the identity (firmware swap); later requests see the new one.
  void swap(FirmwareIdentity identity);
  // Requests answered so far, by function.
  unsigned requestsOf(uint8_t function) const;

 private:
  friend VextorFeature firmwareInfoFeature(std::shared_ptr<FirmwareInfoState> state, uint8_t version);
  void count(uint8_t function);

  mutable std::mutex mutex_;
  FirmwareIdentity identity_;
  std::array<unsigned, 16> requests_{};
};

VextorFeature firmwareInfoFeature(std::shared_ptr<FirmwareInfoState> state, uint8_t version = 1);

}  // namespace sim
