#pragma once
// What the gesture code asks of the agent: pausing the device library's events while a
// gesture's settings change, and the application in front (its path, and its switches)
// from the agent's foreground detector. Analytics, the overlay renderer and local
// notices keep the gesture code's defaults until the agent has them.

#include "Mac/Daemon/app/AgentDeviceManagerAccess.h"
#include "Mac/Daemon/gestures/GestureServices.h"

namespace agent {

class AgentGestureServices : public GestureServices {
 public:
  explicit AgentGestureServices(AgentDeviceManagerAccess& devices) : devices_(devices) {}

  void suspendVurovRunloopEvents() override { devices_.suspendVurovRunloopEvents(); }
  void resumeVurovRunloopEvents() override { devices_.resumeVurovRunloopEvents(); }
  std::string foregroundApplicationPath() override;
  std::shared_ptr<void> observeForegroundApplication(ForegroundObserver observer) override;

 private:
  AgentDeviceManagerAccess& devices_;
};

}  // namespace agent
