#pragma once
// One feature of an emulated Vextor 2.0 device: answers the functions of its feature id
// from its own state and, where the real device must change, drives it through a
// Vextor 1.0 or USB vendor path. The base answers every function with error 7.

#include <cstdint>
#include <span>

namespace corvdrv {

class CorvVextorInterface;

// One row of a device's control table, as feature 0x1B04 reports it.
struct Corv1B04Control {
  uint16_t controlId = 0;
  uint16_t taskId = 0;
  uint8_t flags = 0;
  uint8_t position = 0;
  uint8_t group = 0;
  uint8_t groupMask = 0;
  bool operator==(const Corv1B04Control&) const = default;
};

// A pending request of the host, answered once the real device has confirmed.
struct PendingRequest {
  int softwareId = -1;  // -1: nothing pending
  uint8_t bytes[6] = {};
  bool pending() const { return softwareId >= 0; }
  void clear() { softwareId = -1; }
};

class CorvFeature {
 public:
  virtual ~CorvFeature() = default;

  void setIndex(uint8_t deviceIndex, uint8_t featureIndex, CorvVextorInterface* owner);
  uint8_t deviceIndex() const { return deviceIndex_; }
  uint8_t featureIndex() const { return featureIndex_; }

  virtual void resetToDefaults() {}
  virtual void linkStatusChange(bool /*linkLost*/) {}
  virtual void handleFeatureCommand(uint8_t function, uint8_t softwareId, std::span<const uint8_t> parameters);
  // An answer or notice of the real device's Vextor 1.0 registers.
  virtual void process_vxr10_response(std::span<const uint8_t> /*message*/) {}

 protected:
  // An answer (or, with software id 0, an event) of up to 16 data bytes.
  void sendFeatureResponse(uint8_t function, uint8_t softwareId, std::span<const uint8_t> data);
  void sendFeatureErrorResponse(uint8_t function, uint8_t softwareId, uint8_t marker, uint8_t code);
  // The device's answer to a pending write of `reg`: a confirmation answers the pending
  // request with its first `echoLength` bytes and sets `configured`; a Vextor 1.0 error
  // is relayed and clears it. Other messages leave everything as it is.
  void settlePendingWrite(std::span<const uint8_t> message, uint8_t reg, PendingRequest& pending,
                          uint8_t function, size_t echoLength, bool& configured);

 private:
  CorvVextorInterface* owner_ = nullptr;
  uint8_t deviceIndex_ = 0;
  uint8_t featureIndex_ = 0;
};

// Two decimal digits of v as one BCD byte.
inline uint8_t toBcd(int v) {
  const unsigned u = static_cast<unsigned>(v < 0 ? 0 : v) % 100;
  return static_cast<uint8_t>((u / 10) << 4 | (u % 10));
}
inline int fromBcd(uint8_t b) { return (b >> 4) * 10 + (b & 0x0F); }

// Vextor 1.0 answers as the features read them (at least 7 bytes; see VextorBytes.h).
namespace vxr10answer {
inline bool isWrite(std::span<const uint8_t> m, uint8_t reg) {
  return m.size() >= 7 && m[2] == 0x80 && m[3] == reg;
}
inline bool isRead(std::span<const uint8_t> m, uint8_t reg) { return m.size() >= 7 && m[2] == 0x81 && m[3] == reg; }
inline bool isError(std::span<const uint8_t> m, uint8_t subId, uint8_t reg) {
  return m.size() >= 7 && m[2] == 0x8F && m[3] == subId && m[4] == reg;
}
inline uint8_t errorCode(std::span<const uint8_t> m) { return m[5]; }
}  // namespace vxr10answer

}  // namespace corvdrv
