#pragma once
// The interface of an accessory bus: the bus of the sub-devices that a device object (the
// hub) reaches by a one-byte index over its own link. The state of each index is fed to
// the bus from outside (`set_index_state`); the Reenumerate event asks whoever feeds it to
// report every index again (the library became active). An accessory bus object is also a
// hardware bus (IHardwareBus), under which the device manager adds it.

#include <cstdint>
#include <string>

#include "CrossPlatform/vurov/Source/Executor.h"
#include "CrossPlatform/vurov/Source/Publication.h"

namespace vurov {

class IIAccessoryBus {
 public:
  struct Reenumerate {
    virtual ~Reenumerate() = default;
    virtual void onReenumerate() {}
  };

  virtual ~IIAccessoryBus() = default;
  // The current state of one index: whether a sub-device is there, whether its link is
  // up, and its identity (product id, name, maximum packet size).
  virtual void set_index_state(uint32_t index, bool present, bool connected, int32_t pid, std::string name,
                               uint32_t max_packet_size) = 0;
};

class IAccessoryBus : public IIAccessoryBus,
                      public virtual IJobQueueAccess,
                      public Producer<IIAccessoryBus::Reenumerate> {};

}  // namespace vurov
