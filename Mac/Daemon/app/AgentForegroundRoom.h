#pragma once
// The application in front, for the device objects' application profiles, through the
// session's own mechanism. On GNOME Shell the suite's extension tells it, enabled only once
// the user agreed (the answer may come while the agent runs: the source is made anew with
// it); on KDE Plasma a KWin script the agent loads calls back on its bus name. Each source
// names the windows' applications through the agent's one reading of the installed desktop
// entries, which outlives every source made here. The detector stops and lets its source go
// as the room ends.
// May call: the agent's core and services room, and Platform's desktop.

#include "Platform/desktop/ApplicationIdentity.h"
#include "Platform/desktop/SessionDesktop.h"

namespace agent {

class AgentCore;
class AgentServicesRoom;

class AgentForegroundRoom {
 public:
  // The core and the services outlive the room.
  AgentForegroundRoom(AgentCore& core, AgentServicesRoom& services);
  ~AgentForegroundRoom();
  AgentForegroundRoom(const AgentForegroundRoom&) = delete;
  AgentForegroundRoom& operator=(const AgentForegroundRoom&) = delete;

 private:
  void follow(bool extensionAgreed);
  void answered(bool agreed);

  AgentCore& core_;
  AgentServicesRoom& services_;
  desktop::ApplicationIdentity applicationIdentity_;
  const desktop::SessionEnvironment session_;
  bool extensionAgreed_;
};

}  // namespace agent
