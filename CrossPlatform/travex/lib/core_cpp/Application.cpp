#include "CrossPlatform/travex/lib/core_cpp/Application.h"

#include "CrossPlatform/travex/lib/core_cpp/ApplicationMonitor.h"

namespace corvane {

Application::Application(ApplicationMonitor* monitor, ApplicationId id) : monitor_(monitor), id_(std::move(id)) {
  instances_.max_load_factor(1.0f);
}

std::shared_ptr<AppInstance> Application::GetOrCreateAppInstance(pid_t pid, bool& created) {
  created = false;
  auto self = weak_from_this().lock();
  if (!self) return nullptr;
  auto found = instances_.find(pid);
  if (found != instances_.end()) return found->second;
  auto instance = monitor_->CreateAppInstance(self, pid);
  instances_.emplace(pid, instance);
  created = true;
  return instance;
}

std::shared_ptr<AppInstance> Application::FindAppInstance(pid_t pid) const {
  auto found = instances_.find(pid);
  return found == instances_.end() ? nullptr : found->second;
}

void Application::OnAppInstanceExit(AppInstance* instance) {
  std::shared_ptr<AppInstance> exited;
  {
    std::lock_guard lock(monitor_->mutex_);
    auto found = instances_.find(instance->Pid());
    if (found == instances_.end()) return;
    exited = found->second;
    instances_.erase(found);
  }
  monitor_->OnAppInstanceExit(exited);
}

}  // namespace corvane
