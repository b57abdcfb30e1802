#pragma once
// The receiver bus's two discovery tables: records by counter while the parts of a
// discovery report come in, then by address until the pairing status of that address.
//
//   part 0     fills the record of its counter (creates or overwrites it), name empty
//   part 1     name = L zero characters (L from byte 6), characters from byte 7 into 0-12
//   part 2, 3  characters from byte 6 into 13-26 resp. 27-40
//   copying stops at a zero byte, the end of the piece, or position L; the record is
//   complete when a zero byte stopped it or L lies within the piece's range (part 1:
//   L <= 13; part 2: 13 <= L <= 27; part 3: 27 <= L <= 41). A complete record's name is
//   trimmed of spaces (unless it is all spaces) and moves to the table by address.
//
// Used from the receiver's report thread only.

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "CrossPlatform/vurov/Source/ReceiverNotification.h"

namespace vurov {

struct BleTorvDeviceDiscovery {
  Byte authenticationMethod = 0;
  int32_t protocolType = 0;
  int32_t deviceType = 0;
  std::string address;
  std::string name;
  int32_t productId = 0;
  int32_t valueA = 0;
  int32_t valueB = 0;
  uint32_t recoveryWord = 0;
  bool recovery = false;
};

class BleTorvDiscoveryTables {
 public:
  struct Completed {
    BleTorvDeviceDiscovery record;
    bool advertise;  // the completing report was an advertisement (0x4F), else a recovery (0x52)
  };
  // Takes one part; returns the record it completes (already moved to the table by address).
  std::optional<Completed> take(const receiver::DiscoveryPart& part);
  // Takes the record of a paired address out of the table by address.
  std::optional<BleTorvDeviceDiscovery> takePaired(const std::string& address);
  // Empties both tables (discovery status).
  void clear();

  size_t pendingCount() const { return byCounter_.size(); }
  size_t completedCount() const { return byAddress_.size(); }

 private:
  std::map<uint16_t, BleTorvDeviceDiscovery> byCounter_;
  std::map<std::string, BleTorvDeviceDiscovery> byAddress_;
};

}  // namespace vurov
