#pragma once
// A Bluetooth driver on a manual run loop with recording ports, for the drivers' tests.

#include <memory>

#include "CorvBrivelDriver/bt/CorvaneQBBTHIDDriver__Common.h"
#include "CorvBrivelDriver/bt/CorvaneQBEventService.h"
#include "CorvBrivelDriver/bt/CorvaneQBEventServiceUserClient.h"
#include "CorvBrivelDriver/testing/RecordingPorts.h"
#include "Platform/runloop/ManualRunLoop.h"

namespace corvdrv::testing {

struct PortsFixture {
  runloop::ManualRunLoop loop;
  RecordingEvents events;
  RecordingPassOn passOn;
  RecordingOutput output;
  RecordingLog log;
  BluetoothDriverPorts ports() { return {loop, events, passOn, output, log}; }
};

// Opens a user client on `driver` the way the agent does: version, open, getEvent.
inline std::unique_ptr<CorvaneQBEventServiceUserClient> connectAgent(CorvaneQBBTHIDDriver__Common& driver,
                                                                     RecordSink& records) {
  auto client = driver.NewUserClient();
  if (!client) return nullptr;
  ExternalMethodArguments open{{1}, {}, nullptr, {}};
  ExternalMethodArguments get{{}, {}, &records, {}};
  if (client->ExternalMethod(1, open) != kIOReturnSuccess || client->ExternalMethod(31, get) != kIOReturnSuccess)
    return nullptr;
  return client;
}

}  // namespace corvdrv::testing
