#pragma once
// The interface of an accessory bus: the bus of the sub-devices that a device object
// hosts. An accessory bus object is also a hardware bus (IHardwareBus), under which the
// device manager adds it.

namespace vurov {

class IAccessoryBus {
 public:
  virtual ~IAccessoryBus() = default;
};

}  // namespace vurov
