#pragma once
// A scripted filter driver for tests: the event service of one simulated Vextor 2.0 device.
// Presence queries (selector 5) and feature requests (selector 6) become the device's
// requests, and its answers come back as type-52 and type-51 records; the device's
// notifications become broadcast records. The script sets the interface version, the
// seize result and when the driver has attached (on the loop's clock), and can inject any
// record or raw queue entry. Every call is logged.

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Mac/Driver/UserClient.h"
#include "Platform/runloop/RunLoop.h"
#include "Simulator/VextorDevice.h"

namespace driverclient {

class FakeDriver : public EventService, public std::enable_shared_from_this<FakeDriver> {
 public:
  struct Call {
    uint32_t selector = 0;
    std::vector<uint64_t> scalars;
    std::vector<uint8_t> structure;
    bool operator==(const Call&) const = default;
  };
  struct Script {
    uint64_t version = kInterfaceVersionCompletion;
    int seizeResult = kSuccess;
    // open() fails before this time of the loop's clock.
    runloop::TimePoint attachAt{};
    std::string driverName = "CorvaneQBEventService";
  };

  // `device` may be null: then every feature is absent.
  FakeDriver(runloop::RunLoop& loop, std::shared_ptr<const sim::VextorDevice> device, Script script);
  ~FakeDriver() override;

  std::unique_ptr<Connection> open() override;
  std::string driverName() const override { return script_.driverName; }

  Script& script() { return script_; }
  const std::vector<Call>& calls() const { return calls_; }
  std::vector<Call> callsOf(uint32_t selector) const;
  void clearCalls() { calls_.clear(); }
  int openAttempts() const { return openAttempts_; }
  bool seized() const { return seized_; }
  bool connected() const;

  // Delivers a record as the driver would (a completion, or a queue entry and a notice).
  void deliver(const Record& record);
  // Version 1: queues an entry of any size (larger than a record to test the drop).
  void queueRawEntry(std::vector<uint8_t> entry);
  // Version 1: an entry whose dequeue fails (without a notification of its own).
  void queueFailingEntry();
  // A notification report the device sends (a Vextor 2.0 report, report id first), with the
  // driver's time stamp of it in nanoseconds.
  void deviceNotification(const sim::Bytes& report, uint64_t timeNanoseconds = 0);

  struct State;

 private:
  void handleFeatureQuery(uint16_t featureId);
  void handleFeatureRequest(std::span<const uint8_t> structure);
  int onCall(uint32_t selector, std::span<const uint64_t> inputs, std::span<const uint8_t> structure,
             std::vector<uint64_t>* outputs, size_t outputCount);
  friend class FakeConnection;

  runloop::RunLoop& loop_;
  std::shared_ptr<const sim::VextorDevice> device_;
  Script script_;
  std::vector<Call> calls_;
  int openAttempts_ = 0;
  bool seized_ = false;
  std::shared_ptr<State> state_;
};

}  // namespace driverclient
