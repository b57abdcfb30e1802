#pragma once
// The link's delegate of the Bluetooth Low Energy central: it turns the central's
// callbacks into the link's notifications on the link's queue, runs the probe of a
// connected peripheral (its services' characteristics, then the reads of the serial
// number and the PnP ID), and counts the probe references of each peripheral.
//
// Once the sink is cleared, callbacks that still arrive only trace.

#include <map>
#include <memory>
#include <mutex>

#include "CrossPlatform/vurov/Source/MacOS/IRavloNotifications.h"
#include "CrossPlatform/vurov/Source/MacOS/RavloUuids.h"
#include "Platform/runloop/SerialQueue.h"

namespace vurov {

class RavloDelegate : public std::enable_shared_from_this<RavloDelegate> {
 public:
  RavloDelegate(runloop::SerialQueue& queue, ravlo_uuids::Set uuids);

  // The central's delegate, bound to this object.
  bluetooth::GattCentral::Delegate centralDelegate(std::shared_ptr<bluetooth::GattCentral> central);
  // Sets (or with null clears) the sink. Clearing it makes later callbacks do nothing.
  void setNotificationSink(std::weak_ptr<IRavloNotifications> sink);
  void detachQueue();

  // Probe references, on the queue only.
  void retainDevice(const bluetooth::PeripheralId& p);
  void releaseDevice(const bluetooth::PeripheralId& p);
  void releaseDeviceAllOccurrences(const bluetooth::PeripheralId& p);
  int probeReferences(const bluetooth::PeripheralId& p) const;

 private:
  // Runs `f` with the sink on the queue, unless the sink is gone by then.
  void deliver(std::function<void(IRavloNotifications&)> f);
  void onCharacteristics(const std::shared_ptr<bluetooth::GattCentral>& central, const bluetooth::PeripheralId& p,
                         const std::vector<bluetooth::Characteristic>& list);

  const ravlo_uuids::Set m_uuids;
  std::mutex m_gateMutex;
  std::weak_ptr<IRavloNotifications> m_sink;   // under m_gateMutex
  runloop::SerialQueue* m_queue = nullptr;     // under m_gateMutex
  std::map<bluetooth::PeripheralId, int> m_probeReferences;  // queue only
  // Characteristic id -> what it is, learnt in the probe (queue only).
  std::map<bluetooth::CharacteristicId, std::string> m_characteristicUuids;
};

}  // namespace vurov
