#pragma once
// What the gesture code asks of the agent: the actions' injector for its keys and chords,
// pausing the device library's events while a gesture's settings change, and the
// application in front (its path, and its switches) from the foreground watch the
// composition hands it, and the gesture and resolution events to the agent's analytics
// once it has them. The overlay renderer is the plug-in host's (none until the host is
// initialised). Local notices keep the gesture code's defaults until the agent has them.

#include "Mac/Common/Analytics/QBAnalytics.h"
#include "Mac/Daemon/devices/AgentDeviceManagerAccess.h"
#include "Mac/Daemon/features/ForegroundApplicationWatch.h"
#include "Mac/Daemon/gestures/GestureServices.h"

namespace agent {

class AgentGestureServices : public GestureServices {
 public:
  // All three outlive the services.
  AgentGestureServices(ActionInjector& injector, AgentDeviceManagerAccess& devices,
                       ForegroundApplicationWatch& foregroundApplications)
      : GestureServices(injector), devices_(devices), foregroundApplications_(foregroundApplications) {}

  void suspendVurovRunloopEvents() override { devices_.suspendVurovRunloopEvents(); }
  void resumeVurovRunloopEvents() override { devices_.resumeVurovRunloopEvents(); }
  std::string foregroundApplicationPath() override;
  std::shared_ptr<void> observeForegroundApplication(ForegroundObserver observer) override;
  std::shared_ptr<IVaridivo> varidivo() override;

  // The analytics the events go to; none: they go nowhere.
  void setAnalytics(corv::QBAnalytics* analytics) { analytics_ = analytics; }
  void gesturePerformed(const std::string& name, int context) override;
  // An empty group asks for a new one; the group used comes back (the one given when
  // nothing was sent).
  std::string gesturePerformedWithGroup(const std::string& name, int context, const std::string& group) override;
  void dpiModeChanged(int mode, std::uint16_t value, std::uint32_t modelId, std::uint32_t extendedModelId,
                      std::uint32_t unitId) override;

 private:
  AgentDeviceManagerAccess& devices_;
  ForegroundApplicationWatch& foregroundApplications_;
  corv::QBAnalytics* analytics_ = nullptr;
};

}  // namespace agent
