#pragma once
// The application: its delegate (launch, session, sleep and power, termination) over the
// settings interface and the rooms, the account front attached to both, the usage counters
// the collectors gather between two sends, and the feature services attached to the
// dispatcher, the desktop's notices and the delegate while the room is there. It gives the
// core the agent's termination steps: they wait for the device library to shut down, which
// waits for the devices it still talks to, so they run as a pass of their own, which gives
// the loop back wherever they wait for the library, and the bus and the signals are served
// until the loop stops. Its members are made in the order they are declared and end in the
// reverse order.
// May call: the agent's core and the rooms it is made with, the application delegate and
// the device layer's set-up passes.

#include "Mac/Common/Analytics/QBAnalyticEventCache.h"
#include "Mac/Daemon/app/AgentAccountRoom.h"
#include "Mac/Daemon/app/YMApplicationDelegate.h"
#include "Mac/Daemon/devices/DeviceSetupPasses.h"

namespace agent {

class AgentCore;
class AgentDevicesRoom;
class AgentInputRoom;
class AgentOnScreenRoom;
class AgentServicesRoom;
class AgentSettingsInterfaceRoom;

class AgentApplicationRoom {
 public:
  // The rooms it is made with outlive it.
  struct Rooms {
    AgentCore& core;
    AgentInputRoom& input;
    AgentOnScreenRoom& onScreen;
    AgentServicesRoom& services;
    AgentDevicesRoom& devices;
    AgentAccountRoom& account;
    AgentSettingsInterfaceRoom& settingsInterface;
  };
  explicit AgentApplicationRoom(const Rooms& rooms);
  ~AgentApplicationRoom();
  AgentApplicationRoom(const AgentApplicationRoom&) = delete;
  AgentApplicationRoom& operator=(const AgentApplicationRoom&) = delete;

  YMApplicationDelegate delegate;

 private:
  void terminate();

  const AgentAccountRoom::Attachment accountAttachment_;
  corv::QBAnalyticEventCache usageCache_;
  const Rooms rooms_;
  // The termination runs as a pass of its own: where it waits for the device library, the
  // loop goes on serving.
  HeldSetupPasses termination_;
};

}  // namespace agent
