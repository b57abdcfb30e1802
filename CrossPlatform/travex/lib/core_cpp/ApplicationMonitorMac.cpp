#include "CrossPlatform/travex/lib/core_cpp/ApplicationMonitorMac.h"

#include <unistd.h>

#include <algorithm>

#include "Platform/runloop/AsioRunLoop.h"

namespace corvane {

ApplicationMonitorMac::ApplicationMonitorMac(Sources sources, std::shared_ptr<LogEngine> log)
    : ApplicationMonitor(std::move(log)), sources_(std::move(sources)), executables_(sources_.desktopEntries) {}

ApplicationMonitorMac::~ApplicationMonitorMac() { Stop(); }

std::shared_ptr<AppInstance> ApplicationMonitorMac::CurrentAppInstance() { return GetOrCreateAppInstance(getpid()); }

std::shared_ptr<AppInstance> ApplicationMonitorMac::CreateAppInstance(std::shared_ptr<Application> application,
                                                                      pid_t pid) {
  return std::make_shared<AppInstanceMac>(application, pid);
}

bool ApplicationMonitorMac::TryCreateId(pid_t pid, ApplicationId* id) {
  id->version = Version();
  auto executable = sources_.processes.Executable(pid);
  {
    std::lock_guard lock(identityMutex_);
    auto& identifiedBy = identifiedBy_[pid];
    if (executable)
      identifiedBy = executable;
    else
      executable = identifiedBy;
    if (executable)
      if (auto desktopId = executables_.applicationId(*executable)) {
        id->identifier = *desktopId;
        return true;
      }
  }
  id->identifier = sources_.processes.CommandName(pid).value_or("");
  return true;
}

bool ApplicationMonitorMac::RunsAnotherProgram(pid_t pid) {
  std::optional<std::filesystem::path> identifiedBy;
  {
    std::lock_guard lock(identityMutex_);
    if (auto found = identifiedBy_.find(pid); found != identifiedBy_.end()) identifiedBy = found->second;
  }
  // One whose executable could not be read (a kernel thread, another user's process) is
  // not asked again each poll.
  if (!identifiedBy) return false;
  const auto executable = sources_.processes.Executable(pid);
  return executable && *executable != *identifiedBy;
}

void ApplicationMonitorMac::ForgetAllBut(const std::vector<pid_t>& running) {
  std::lock_guard lock(identityMutex_);
  std::erase_if(identifiedBy_,
                [&](const auto& entry) { return !std::binary_search(running.begin(), running.end(), entry.first); });
}

void ApplicationMonitorMac::WakeForStop() {
  std::lock_guard lock(loopMutex_);
  if (workerLoop_) workerLoop_->stop();
}

void ApplicationMonitorMac::Run(IActiveObjectContext*, std::atomic<bool>& stop) {
  runloop::AsioRunLoop loop(runloop::AsioRunLoop::WhenIdle::kKeepRunning);
  {
    std::lock_guard lock(loopMutex_);
    workerLoop_ = &loop;
  }
  if (!stop.load()) {
    Attach(loop, [&stop] { return stop.load(); });
    loop.run();
    Detach();
  }
  {
    std::lock_guard lock(loopMutex_);
    workerLoop_ = nullptr;
  }
  stop.store(true);
}

void ApplicationMonitorMac::Attach(runloop::RunLoop& loop, std::function<bool()> stopRequested) {
  previous_ = RunningProcesses();
  for (pid_t pid : previous_) GetOrCreateAppInstance(pid);
  if (sources_.foreground) {
    sources_.foreground->start(loop, [this] {
      if (auto front = sources_.foreground->activeApplication()) OnForegroundApplicationChanged(front->pid);
    });
    if (auto front = sources_.foreground->activeApplication()) OnForegroundApplicationChanged(front->pid);
  }
  pollTimer_ = loop.addTimer(
      kPollInterval,
      [this, &loop, stopRequested = std::move(stopRequested)] {
        if (stopRequested && stopRequested()) {
          loop.stop();
          return;
        }
        Poll();
      },
      kPollInterval);
}

void ApplicationMonitorMac::Detach() {
  if (pollTimer_) pollTimer_->cancel();
  pollTimer_.reset();
  if (sources_.foreground) sources_.foreground->stop();
}

void ApplicationMonitorMac::Poll() {
  std::vector<pid_t> current = RunningProcesses();
  std::vector<pid_t> vanished, appeared, stayed;
  for (pid_t pid : previous_)
    if (std::find(current.begin(), current.end(), pid) == current.end()) vanished.push_back(pid);
  for (pid_t pid : current)
    (std::find(previous_.begin(), previous_.end(), pid) == previous_.end() ? appeared : stayed).push_back(pid);
  previous_ = std::move(current);
  for (pid_t pid : appeared) GetOrCreateAppInstance(pid);
  for (pid_t pid : stayed)
    if (RunsAnotherProgram(pid)) GetOrCreateAppInstance(pid);
  ForgetAllBut(previous_);
  // A process that is gone has no identity left to ask for: its recorded instance is.
  for (pid_t pid : vanished)
    if (auto instance = FindAppInstance(pid))
      if (auto application = instance->GetApplication()) application->OnAppInstanceExit(instance.get());
}

void ApplicationMonitorMac::OnForegroundApplicationChanged(pid_t pid) { ReportForeground(pid); }

}  // namespace corvane
