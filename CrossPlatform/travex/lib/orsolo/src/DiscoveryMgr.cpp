#include "CrossPlatform/travex/lib/orsolo/src/DiscoveryMgr.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "CrossPlatform/travex/lib/orsolo/src/Device.h"
#include "CrossPlatform/travex/lib/orsolo/src/GlobalInfo.h"
#include "CrossPlatform/travex/lib/orsolo/src/HostContext.h"
#include "CrossPlatform/travex/lib/orsolo/src/LayerLog.h"
#include "CrossPlatform/travex/lib/orsolo/src/Tunnel.h"
#include "Platform/net/Exception.h"
#include "Platform/net/Guid.h"

namespace corvane::orsolo {
namespace {

const char* Bool(bool value) { return value ? "true" : "false"; }

}  // namespace

struct DiscoveryMgr::DiscoveryJob {
  std::shared_ptr<Device> device;
  uint32_t tries = 1;
  Spacing spacing{};
  bool force = false;
  std::string id;
  // Written by the cancelling thread, read by the worker.
  std::atomic<bool> cancelled{false};
};

uint32_t DiscoveryMgr::ClampTries(uint32_t tries) { return std::clamp(tries, kMinTries, kMaxTries); }

DiscoveryMgr::Spacing DiscoveryMgr::ClampSpacing(Spacing spacing) {
  return std::clamp(spacing, kMinSpacing, kMaxSpacing);
}

struct DiscoveryMgr::AcceptGate {
  std::mutex mutex;
  DiscoveryMgr* manager = nullptr;
};

DiscoveryMgr::DiscoveryMgr(HostContext& context) : context_(context), jobQueue_("orsolo-discovery") {}

DiscoveryMgr::~DiscoveryMgr() {
  jobQueue_.Stop();
  ResetListener();
}

void DiscoveryMgr::ResetListener() {
  std::shared_ptr<AcceptGate> gate;
  std::unique_ptr<net::TcpListener> listener;
  {
    std::lock_guard lock(listenerMutex_);
    gate = std::move(acceptGate_);
    listener = std::move(listener_);
  }
  // Outside the listener's lock: an accept under way may ask this manager for it.
  if (gate) {
    std::lock_guard lock(gate->mutex);
    gate->manager = nullptr;
  }
}

void DiscoveryMgr::Queue(net::JobQueue::Job job) {
  try {
    jobQueue_.EnqueueJob(std::move(job));
  } catch (...) {
    ORSOLO_LOG_CAUGHT();
  }
}

void DiscoveryMgr::Start(uint32_t tries, Spacing spacing) {
  Queue([this, tries, spacing](const std::atomic<bool>&) { RunStart(tries, spacing); });
}

void DiscoveryMgr::Stop() {
  Queue([this](const std::atomic<bool>&) { RunStop(); });
}

void DiscoveryMgr::EnableDiscovery(uint32_t method, bool enable, uint32_t tries, Spacing spacing) {
  Queue([=, this](const std::atomic<bool>&) { RunEnable(method, enable, tries, spacing); });
}

bool DiscoveryMgr::IsDiscoveryEnabled(uint32_t method) const {
  if (method >= DiscoveryTable::kMethodCount) {
    throw net::Exception::FromErrno(NET_HERE, EINVAL, "discovery method " + std::to_string(method));
  }
  return context_.GetGlobalInfo().Get().discoveries[method] && enabled_[method];
}

std::string DiscoveryMgr::InitiateDiscovery(const std::shared_ptr<Device>& device, uint32_t tries, Spacing spacing,
                                            bool force) {
  auto job = std::make_shared<DiscoveryJob>();
  job->device = device;
  job->tries = ClampTries(tries);
  job->spacing = ClampSpacing(spacing);
  job->force = force;
  job->id = net::Guid::FromRandom().ToHexString();
  Queue([this, job](const std::atomic<bool>& done) {
    {
      std::lock_guard lock(mutex_);
      pendingDiscoveries_[job->id] = job;
    }
    try {
      RunDiscovery(*job, done);
    } catch (...) {
      ORSOLO_LOG_CAUGHT();
    }
    {
      std::lock_guard lock(mutex_);
      pendingDiscoveries_.erase(job->id);
    }
    pendingChanged_.notify_all();
  });
  return job->id;
}

void DiscoveryMgr::CancelDiscovery(const std::string& id) {
  std::lock_guard lock(mutex_);
  auto found = pendingDiscoveries_.find(id);
  if (found == pendingDiscoveries_.end()) {
    ORSOLO_LOG(kWarning, "Discovery job with id: %s, not found.\n", id.c_str());
    return;
  }
  found->second->cancelled = true;
}

bool DiscoveryMgr::HavePendingDiscoveries() const {
  std::lock_guard lock(mutex_);
  return !pendingDiscoveries_.empty();
}

bool DiscoveryMgr::IsDiscovering(const Device& device) const {
  std::lock_guard lock(mutex_);
  return std::any_of(pendingDiscoveries_.begin(), pendingDiscoveries_.end(), [&device](const auto& entry) {
    return entry.second->device.get() == &device && !entry.second->cancelled;
  });
}

void DiscoveryMgr::CancelAllDiscoveries() {
  std::unique_lock lock(mutex_);
  for (auto& [id, job] : pendingDiscoveries_) job->cancelled = true;
  // From the worker itself (the stop job) no discovery job is running, so none waits.
  pendingChanged_.wait(lock, [&] { return pendingDiscoveries_.empty(); });
}

bool DiscoveryMgr::IsStarted() const {
  std::lock_guard lock(listenerMutex_);
  return listener_ != nullptr;
}

net::SocketAddress DiscoveryMgr::GetListenAddress() const {
  std::lock_guard lock(listenerMutex_);
  if (!listener_) NET_THROW("DiscoveryMgr is not started.");
  return listener_->GetLocalAddress();
}

void DiscoveryMgr::Flush() { jobQueue_.Flush(); }

void DiscoveryMgr::Accept(int fd) {
  try {
    Tunnel::Accept(context_, fd);
  } catch (...) {
    ORSOLO_LOG_CAUGHT();
  }
}

void DiscoveryMgr::RunStart(uint32_t tries, Spacing spacing) {
  try {
    uint16_t port = context_.GetGlobalInfo().Get().discoveryMgrPort;
    ORSOLO_LOG(kDebug, "Starting DiscoveryMgr on TCP port: %u.\n", port);
    {
      std::lock_guard lock(listenerMutex_);
      if (listener_) {
        ORSOLO_LOG(kDebug, "DiscoveryMgr already started using port %d.\n", listener_->GetLocalAddress().GetPort());
        return;
      }
      acceptGate_ = std::make_shared<AcceptGate>();
      acceptGate_->manager = this;
      auto accepted = [gate = acceptGate_](int fd) {
        std::lock_guard lock(gate->mutex);
        if (gate->manager)
          gate->manager->Accept(fd);
        else
          ::close(fd);
      };
      try {
        listener_ = std::make_unique<net::TcpListener>(context_.GetIoLoop(), net::SocketAddress().WithPort(port),
                                                       accepted);
      } catch (...) {
        ORSOLO_LOG_CAUGHT();
        listener_ = std::make_unique<net::TcpListener>(context_.GetIoLoop(), net::SocketAddress(), accepted);
        port = 0;
      }
    }
    if (port == 0) {
      // The system chose the port: peers must learn it.
      uint16_t chosen = GetListenAddress().GetPort();
      context_.GetGlobalInfo().SetDiscoveryMgrPort(chosen);
      ORSOLO_LOG(kDebug, "DiscoveryMgr ended up using port %d.\n", chosen);
    }
    for (uint32_t method = 0; method < DiscoveryTable::kMethodCount; ++method) {
      if (Discovery* discovery = context_.GetDiscoveries().Get(method)) discovery->Start(tries, spacing);
    }
  } catch (...) {
    ORSOLO_LOG_CAUGHT();
  }
}

void DiscoveryMgr::RunStop() {
  try {
    if (!IsStarted()) return;
    CancelAllDiscoveries();
    for (uint32_t method = 0; method < DiscoveryTable::kMethodCount; ++method) {
      if (Discovery* discovery = context_.GetDiscoveries().Get(method)) discovery->Stop();
    }
    ResetListener();
  } catch (...) {
    ORSOLO_LOG_CAUGHT();
  }
}

void DiscoveryMgr::RunEnable(uint32_t method, bool enable, uint32_t tries, Spacing spacing) {
  try {
    if (method >= DiscoveryTable::kMethodCount) {
      throw net::Exception::FromErrno(NET_HERE, EINVAL, "discovery method " + std::to_string(method));
    }
    enabled_[method] = enable;
    GlobalInfo& globalInfo = context_.GetGlobalInfo();
    if (!globalInfo.Get().discoveries[method]) {
      globalInfo.SetDiscoveryEnabled(static_cast<GlobalInfo::DiscoveryMethod>(method), true);
      context_.GetDiscoveries().RegisterDiscovery(method);
    }
    Discovery* discovery = context_.GetDiscoveries().Get(method);
    if (!discovery) return;
    if (enable) {
      discovery->Start(tries, spacing);
    } else {
      discovery->Stop();
    }
  } catch (...) {
    ORSOLO_LOG_CAUGHT();
  }
}

void DiscoveryMgr::RunDiscovery(DiscoveryJob& job, const std::atomic<bool>& done) {
  Device& device = *job.device;
  auto spacingMs = static_cast<unsigned long long>(job.spacing.count());
  ORSOLO_LOG(kDebug,
             "Discovery job execution started for device: (%u, %u, %u), force: %s, %d methods available, %d tries "
             "spaced %llu ms apart.\n",
             device.GetId(), device.GetSerialNumber(), device.GetChannel(), Bool(job.force),
             static_cast<int>(DiscoveryTable::kMethodCount), static_cast<int>(job.tries), spacingMs);
  auto handlers = device.GetRegisteredEventHandlers();
  for (const auto& handler : handlers) handler->HandleDeviceBeginDiscovery(device, job.force, job.id);
  auto stopped = [&] { return job.cancelled || done; };
  if (!stopped()) {
    if (!job.force && !device.IsEnabled()) {
      ORSOLO_LOG(kInfo, "Device: (%u, %u, %u) is disabled.\n", device.GetId(), device.GetSerialNumber(),
                 device.GetChannel());
    } else {
      uint32_t tries = job.tries;
      while (!job.cancelled && !done && tries > 0) {
        --tries;
        for (uint32_t method = 0; method < DiscoveryTable::kMethodCount && !stopped(); ++method) {
          const char* name = DiscoveryTable::discoveryNames[method];
          Discovery* discovery = context_.GetDiscoveries().Get(method);
          if (!enabled_[method] || !discovery || !device.IsEnabled()) {
            ORSOLO_LOG(kDebug, "Discovery method %s (%d) skipped for device: (%u, %u, %u).\n", name,
                       static_cast<int>(method), device.GetId(), device.GetSerialNumber(), device.GetChannel());
            continue;
          }
          ORSOLO_LOG(kDebug,
                     "Discovery method %s (%d) started for device: (%u, %u, %u), force: %s, %d tries remain\n", name,
                     static_cast<int>(method), device.GetId(), device.GetSerialNumber(), device.GetChannel(),
                     Bool(job.force), static_cast<int>(tries));
          try {
            discovery->InitiateDiscovery(job.device, job.force);
          } catch (...) {
            ORSOLO_LOG_CAUGHT();
          }
          ORSOLO_LOG(kDebug, "Discovery method %s (%d) ended for device: (%u, %u, %u), force: %s, %d tries remain\n",
                     name, static_cast<int>(method), device.GetId(), device.GetSerialNumber(), device.GetChannel(),
                     Bool(job.force), static_cast<int>(tries));
        }
        if (!stopped()) context_.Sleep(job.spacing, stopped);
      }
    }
  }
  for (const auto& handler : handlers) handler->HandleDeviceEndDiscovery(device, job.force, job.id);
  ORSOLO_LOG(kDebug, "Discovery job execution finished for device: (%u, %u, %u), force: %s, cancelled: %s.\n",
             device.GetId(), device.GetSerialNumber(), device.GetChannel(), Bool(job.force), Bool(job.cancelled));
}

}  // namespace corvane::orsolo
