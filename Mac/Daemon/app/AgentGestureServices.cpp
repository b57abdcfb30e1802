#include "Mac/Daemon/app/AgentGestureServices.h"

#include "Mac/Daemon/devices/QBForegroundApplicationDetector.h"

namespace agent {

std::string AgentGestureServices::foregroundApplicationPath() {
  auto application = QBForegroundApplicationDetector::shared().currentApplication();
  return application ? application->path : std::string();
}

std::shared_ptr<void> AgentGestureServices::observeForegroundApplication(ForegroundObserver observer) {
  if (!observer) return nullptr;
  return QBForegroundApplicationDetector::shared().addApplicationObserver(
      [observer = std::move(observer)](const ForegroundApplication& application) { observer(application.path); });
}

}  // namespace agent
