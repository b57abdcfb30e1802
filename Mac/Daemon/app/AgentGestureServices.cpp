#include "Mac/Daemon/app/AgentGestureServices.h"

#include "CrossPlatform/plugin_manager/src/PluginManager.h"

namespace agent {

std::string AgentGestureServices::foregroundApplicationPath() {
  auto application = foregroundApplications_.currentApplication();
  return application ? application->path : std::string();
}

std::shared_ptr<void> AgentGestureServices::observeForegroundApplication(ForegroundObserver observer) {
  if (!observer) return nullptr;
  return foregroundApplications_.addApplicationObserver(
      [observer = std::move(observer)](const ForegroundApplication& application) { observer(application.path); });
}

void AgentGestureServices::gesturePerformed(const std::string& name, int context) {
  if (analytics_) analytics_->gesturePerformedContext(name, context);
}

std::string AgentGestureServices::gesturePerformedWithGroup(const std::string& name, int context,
                                                            const std::string& group) {
  if (!analytics_) return group;
  const std::optional<std::string> given = group.empty() ? std::nullopt : std::optional<std::string>(group);
  return analytics_->gesturePerformedContextUuid(name, context, given).value_or(group);
}

void AgentGestureServices::dpiModeChanged(int mode, std::uint16_t value, std::uint32_t modelId,
                                          std::uint32_t extendedModelId, std::uint32_t unitId) {
  if (analytics_) analytics_->DPIModeChangedValueProductExtendedUnit(mode, value, modelId, extendedModelId, unitId);
}

std::shared_ptr<IVaridivo> AgentGestureServices::varidivo() { return PluginManager::sharedInstance().getVaridivo(); }

}  // namespace agent
