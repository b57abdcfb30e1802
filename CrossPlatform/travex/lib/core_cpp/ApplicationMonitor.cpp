#include "CrossPlatform/travex/lib/core_cpp/ApplicationMonitor.h"

namespace corvane {

ApplicationMonitor::ApplicationMonitor(std::shared_ptr<LogEngine> log) : ActiveObject(std::move(log)) {
  applications_.max_load_factor(1.0f);
}

std::shared_ptr<AppInstance> ApplicationMonitor::GetOrCreateAppInstance(pid_t pid) {
  std::unique_lock lock(mutex_);
  ApplicationId id;
  if (!TryCreateId(pid, &id) || id.identifier.empty()) return nullptr;
  // Recorded under another identity, the process runs another program now (it was seen
  // between its fork and its exec, a copy of its parent, or it has exec'd since): that
  // instance has ended, and the process is a new instance of the application it is now.
  if (auto recorded = FindAppInstance(pid))
    if (auto application = recorded->GetApplication(); application && !application->Id().Equals(id)) {
      lock.unlock();
      application->OnAppInstanceExit(recorded.get());
      lock.lock();
    }
  auto found = applications_.find(id);
  if (found == applications_.end()) {
    auto application = std::make_shared<Application>(this, id);
    found = applications_.emplace(id, application).first;
    Produce([application](IApplicationMonitor::Events* e) { e->OnApplicationCreated(application); });
  }
  bool created = false;
  auto instance = found->second->GetOrCreateAppInstance(pid, created);
  if (created) Produce([instance](IApplicationMonitor::Events* e) { e->OnAppInstanceCreated(instance); });
  return instance;
}

std::shared_ptr<AppInstance> ApplicationMonitor::FindAppInstance(pid_t pid) {
  std::lock_guard lock(mutex_);
  for (const auto& [id, application] : applications_)
    if (auto instance = application->FindAppInstance(pid)) return instance;
  return nullptr;
}

void ApplicationMonitor::OnAppInstanceExit(std::shared_ptr<AppInstance> instance) {
  Produce([instance](IApplicationMonitor::Events* e) { e->OnAppInstanceExited(instance); });
}

void ApplicationMonitor::ReportForeground(pid_t pid) {
  if (auto instance = GetOrCreateAppInstance(pid))
    Produce([instance](IApplicationMonitor::Events* e) { e->OnForegroundAppInstanceChanged(instance); });
}

}  // namespace corvane
