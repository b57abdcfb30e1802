#pragma once
// Sends Vextor 1.0 register commands to one receiver mouse on behalf of its emulated
// features. The answers come back through the receiver's shim.
//
//   operation                   sub-id  register  parameters
//   setSmartScrollEnabled       0x80    0x01      shared value with bit 1 set or cleared
//   setHiRes                    0x80    0x01      shared value with bit 6 set or cleared
//   setMouseDpi                 0x80    0x63      value
//   queryFwVersion / Build      0x81    0xF1      1 / 2
//   queryBatteryStatus          0x81    register  none
//   watchBatteryStatus          0x80    0x00      0x10

#include <cstdint>
#include <span>

#include "CorvBrivelDriver/ports/DriverQueue.h"
#include "CorvBrivelDriver/ports/IOReturn.h"

namespace corvdrv {

// Where the commands go: the shim's queue of messages to the receiver.
class Vextor10Transport {
 public:
  virtual ~Vextor10Transport() = default;
  virtual IOReturn sendMessageToDevice(uint64_t time, std::span<const uint8_t> bytes, uint8_t reportId) = 0;
};

class CorvVextor10Interface {
 public:
  CorvVextor10Interface(uint8_t deviceIndex, Vextor10Transport& transport, DriverQueue& queue)
      : deviceIndex_(deviceIndex), transport_(transport), queue_(queue) {}

  uint8_t deviceIndex() const { return deviceIndex_; }

  // The two register-0x01 commands update the device's shared value, then write it whole.
  IOReturn setSmartScrollEnabled(bool on, uint8_t& shared);
  IOReturn setHiRes(bool on, uint8_t& shared);
  IOReturn setMouseDpi(uint8_t value);
  IOReturn queryFwVersion();
  IOReturn queryFwBuild();
  IOReturn queryBatteryStatus(uint8_t reg);
  IOReturn watchBatteryStatus();

 private:
  IOReturn command(uint8_t subId, uint8_t reg, uint8_t p0 = 0, uint8_t p1 = 0, uint8_t p2 = 0);

  uint8_t deviceIndex_;
  Vextor10Transport& transport_;
  DriverQueue& queue_;
};

}  // namespace corvdrv
