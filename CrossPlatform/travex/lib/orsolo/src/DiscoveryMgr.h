#pragma once
// The host's TCP listening socket, on which peers open tunnels to it, and its discovery
// jobs: for one device, every method that is on is called a number of times, spaced
// apart, on the manager's own worker, and the device's handlers hear when such a job
// begins and ends.
//
// Start, Stop, EnableDiscovery and InitiateDiscovery only queue a job; the jobs run one
// after another. A method takes part only while it is on both in the host's settings and
// here. Tries are clamped to 1..10 and their spacing to 1..10 s.
//
// Cancelling finds a job once it has begun (queued jobs are not found and still run);
// the job ends at its next check, and its end is still reported.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "CrossPlatform/travex/lib/orsolo/src/Discovery.h"
#include "Platform/net/JobQueue.h"
#include "Platform/net/TcpListener.h"

namespace corvane::orsolo {

class Device;
class HostContext;

class DiscoveryMgr {
 public:
  using Spacing = Discovery::Spacing;
  static constexpr uint32_t kMinTries = 1;
  static constexpr uint32_t kMaxTries = 10;
  static constexpr Spacing kMinSpacing = std::chrono::seconds(1);
  static constexpr Spacing kMaxSpacing = std::chrono::seconds(10);

  static uint32_t ClampTries(uint32_t tries);
  static Spacing ClampSpacing(Spacing spacing);

  explicit DiscoveryMgr(HostContext& context);
  ~DiscoveryMgr();

  void Start(uint32_t tries, Spacing spacing);
  void Stop();
  void EnableDiscovery(uint32_t method, bool enable, uint32_t tries, Spacing spacing);
  // Raises the invalid-argument error (22) for a method of 2 or more.
  bool IsDiscoveryEnabled(uint32_t method) const;
  // Queues a discovery job and returns its id (32 lower-case hexadecimal digits).
  std::string InitiateDiscovery(const std::shared_ptr<Device>& device, uint32_t tries, Spacing spacing, bool force);
  void CancelDiscovery(const std::string& id);
  bool HavePendingDiscoveries() const;
  // Whether a job of `device` has begun and is neither cancelled nor ended: this host is
  // asking the device's other hosts to answer.
  bool IsDiscovering(const Device& device) const;
  // Marks every running job cancelled and waits until none runs.
  void CancelAllDiscoveries();

  bool IsStarted() const;
  // The listening socket's address; raises when stopped.
  net::SocketAddress GetListenAddress() const;
  // Waits until every job queued so far has run.
  void Flush();
  // Ends the worker (the host's teardown).
  void StopJobs() { jobQueue_.Stop(); }

 private:
  struct DiscoveryJob;

  void RunStart(uint32_t tries, Spacing spacing);
  void RunStop();
  void RunEnable(uint32_t method, bool enable, uint32_t tries, Spacing spacing);
  void RunDiscovery(DiscoveryJob& job, const std::atomic<bool>& done);
  void Accept(int fd);
  void Queue(net::JobQueue::Job job);

  HostContext& context_;
  std::array<std::atomic<bool>, DiscoveryTable::kMethodCount> enabled_{true, true};
  // What the listener's accept callback reaches this manager through: closed before the
  // listener goes, and waited for while a connection is being taken, so that no accept
  // runs on the I/O thread once the listener (or this manager) is gone.
  struct AcceptGate;
  void ResetListener();

  mutable std::mutex listenerMutex_;
  std::shared_ptr<AcceptGate> acceptGate_;
  std::unique_ptr<net::TcpListener> listener_;
  mutable std::mutex mutex_;
  std::condition_variable pendingChanged_;
  std::map<std::string, std::shared_ptr<DiscoveryJob>> pendingDiscoveries_;
  net::JobQueue jobQueue_;
};

}  // namespace corvane::orsolo
