#pragma once
// HID devices without hardware. Each device is one SOCK_SEQPACKET socket pair, one
// packet per report: the host end is what opening the device gives (as a hidraw
// node would be), the device end is served by the simulator, or by another process
// (ExternalDeviceFolder). Devices are attached and detached at run time; open and
// write results can be scripted, and the latest calls are logged (at most the last
// kCallLogLimit; none in a process that serves devices and that nobody asks for them).
// Besides the monitor of the Backend interface, other parts of the process may watch
// the same devices (watch()): one back end, one connection per device, many listeners.

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Platform/hid/Backend.h"

namespace hid {

class SimulatedBackend : public Backend {
 public:
  enum class CallKind { Open, Write, Close };
  struct Call {
    CallKind kind;
    std::string path;
    std::vector<uint8_t> report;  // the report written (Write)
    IoResult result;              // what the call answered (Open, Write)
  };

  struct State;
  struct Monitor;

  static constexpr std::size_t kCallLogLimit = 1024;
  static constexpr std::size_t kNoCallLog = 0;

  // The log keeps the latest `callLogLimit` calls.
  explicit SimulatedBackend(std::size_t callLogLimit = kCallLogLimit);
  ~SimulatedBackend() override;

  // Attaches a device and announces its arrival. Returns the device end of its
  // report socket; closing it makes the host end see the device gone, and the device
  // counts as detached from the next enumeration or open on. An empty
  // descriptor when a device with the same path is attached already.
  UniqueFd attach(DeviceInfo info);
  // Attaches a device whose device end another process holds: `hostEnd` is the
  // connected socket. False when the path is taken (the socket is closed then).
  bool attachConnected(DeviceInfo info, UniqueFd hostEnd);
  // Detaches the device and announces its removal; open channels see it gone.
  bool detach(const std::string& path);

  // Every later open of the device answers `result` (Success restores normal opens).
  void scriptOpenResult(const std::string& path, IoResult result);
  // The device is served by the filter driver's `service` from now on (empty: no longer).
  void scriptDriverService(const std::string& path, std::string service);
  // The next writes to the device answer these results, one per write, without
  // sending anything unless the result is Success; then writes go out normally.
  void scriptWriteResults(const std::string& path, std::deque<IoResult> results);

  // The logged calls, oldest first.
  std::vector<Call> calls() const;
  void clearCalls();

  // Arrivals and removals for a listener besides the monitor, until the watch is let go.
  // Its descriptor turns readable while events wait; dispatch() calls the listener on the
  // owner's thread.
  class Watch {
   public:
    ~Watch();
    Watch(const Watch&) = delete;
    Watch& operator=(const Watch&) = delete;
    int fd() const;
    void dispatch();

   private:
    friend class SimulatedBackend;
    Watch(std::shared_ptr<State> state, Listener listener);
    std::shared_ptr<State> state_;
    std::shared_ptr<Monitor> monitor_;
  };
  std::unique_ptr<Watch> watch(Listener listener);

  std::vector<DeviceInfo> enumerate() override;
  int startMonitor(Listener listener) override;
  void dispatchMonitorEvents() override;
  void stopMonitor() override;
  OpenResult open(const DeviceInfo& device) override;
  std::optional<std::string> driverService(const DeviceInfo& device) override;

 private:
  bool add(DeviceInfo info, UniqueFd hostEnd);

  std::shared_ptr<State> state_;
};

}  // namespace hid
