#pragma once
// The device side of request-engine tests: each report the engine writes goes to a
// simulated device model; its answer comes back on a delivery thread of its own through
// the engine's classification, as a hardware device's input reports would. Knobs drop
// answers, answer with the buffered answer of the request before (the receiver echo), and
// inject reports of other software. Every write is recorded with how many requests were
// on the wire at that moment; the records keep the first kRecordLimit entries of each
// kind, so a benchmark's millions of round trips do not grow them without end.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <map>
#include <string>
#include <vector>

#include "CrossPlatform/vurov/Source/DeviceEngineHost.h"
#include "CrossPlatform/vurov/Source/DeviceRequestEngine.h"
#include "CrossPlatform/vurov/Source/FeatureCache.h"
#include "CrossPlatform/vurov/Source/FirmwareText.h"
#include "CrossPlatform/vurov/Source/JobQueue.h"
#include "Simulator/VextorDevice.h"

namespace vurov::testing {

class EngineTestHost : public IDeviceEngineHost {
 public:
  explicit EngineTestHost(std::shared_ptr<sim::VextorDevice> model);
  ~EngineTestHost() override;

  // The engine under test, made on the host: its executor is `lane`, or else a lane of its
  // own over the host's job queue.
  std::unique_ptr<DeviceRequestEngine> makeEngine(uint32_t swid, executor lane = {});
  // Reports go to this engine; detach (null) and settle before destroying it.
  void attach(DeviceRequestEngine* engine);

  // ---- knobs ----
  // Whether the model answers a written report (default: every one).
  void setAnswerFilter(std::function<bool(const std::vector<Byte>&)> filter);
  void setReceiverEcho(bool on);
  void setBusType(BusType type) { busType_ = type; }
  void setFirmwareText(std::string text) { firmwareText_ = std::move(text); }  // set before the engine runs
  void setConfig(ConfigItem item, bool on);
  // How the host's write ends: at once (the default), or later, by a job queued on the
  // engine's executor behind the write (so never before the write returned); with
  // `failure`, it fails with that code.
  enum class WriteEnd { AtOnce, Later };
  void setWriteOutcome(WriteEnd end, std::optional<ErrorCode> failure = std::nullopt);
  // While held, writes wait (the write thread waits with them).
  void holdWrites(bool hold);
  void waitForHeldWrite();
  // The engine's waits end when the answer came, or at once when the written report gets
  // none (dropped by the filter, or the model had no answer), whatever its time-out; with
  // the receiver echo on, an answer comes a write late and the time-out ends the wait.
  // While time-outs are held, a wait for an answer that will not come goes on until they
  // are released (a test acting while the engine waits).
  void holdTimeOuts(bool hold) { holdTimeOuts_ = hold; }
  // Each answer arrives this much after its write (benchmarks of round trips).
  void setLatency(std::chrono::microseconds latency) { latency_ = latency; }
  // Delivers a report as if the device sent it.
  void inject(std::vector<Byte> report);
  // Waits until every report handed to the delivery thread was classified.
  void settle();

  // ---- record ----
  static constexpr std::size_t kRecordLimit = 100000;
  std::vector<std::vector<Byte>> writes();
  int closes() const { return closes_; }
  int unresponsiveEvents() const { return unresponsive_; }
  std::vector<uint32_t> quarantineTimers();
  std::vector<std::string> sentryTexts();
  std::vector<IIDevice::ReportType> classifications();
  // 'W' for each write, 'R' for each report as it arrives, in order.
  std::string timeline();

  // ---- IDeviceEngineHost ----
  future<void> write_report(const std::vector<Byte>& bytes, bool need_read) override;
  void close_handles() override { ++closes_; }
  void store_command_time() override {}
  void response_arrived() override {}
  bool firmware_check() override { return true; }
  void request_firmware_check() override { ++firmwareChecks_; }
  int firmwareChecksRequested() const { return firmwareChecks_; }
  void sentry_event(int severity, int category, const std::string& text, bool log_file) override;
  std::string fwinfo() override { return firmwareText_; }
  void start_quarantine_timer(uint32_t milliseconds) override;
  void cache_changed() override {}
  // The response cache the engine uses: a device's feature cache, in memory.
  FeatureCache& cache() { return *cache_; }
  void command_sent(const std::vector<Byte>&) override {}
  void command_failed(ErrorCode, uint32_t) override {}
  void unresponsive() override { ++unresponsive_; }
  std::shared_ptr<Feature> feature_at(Byte) override { return nullptr; }
  bool config_get(ConfigItem item) override;
  uint32_t pid() override { return 0xC33A; }
  BusType bus_type() override { return busType_; }
  std::string path() override { return "sim:engine"; }

 private:
  void deliver(std::vector<Byte> report);

  std::shared_ptr<sim::VextorDevice> model_;
  job_queue jobs_;
  job_queue delivery_;
  executor lane_;  // the engine's
  std::atomic<DeviceRequestEngine*> engine_{nullptr};
  std::atomic<BusType> busType_{BusType::USB};
  std::atomic<std::chrono::microseconds> latency_{std::chrono::microseconds{0}};
  std::atomic<int> closes_{0};
  std::atomic<int> unresponsive_{0};
  std::atomic<int> firmwareChecks_{0};
  std::atomic<bool> lastWriteUnanswered_{false};
  std::atomic<bool> holdTimeOuts_{false};
  std::mutex mutex_;
  std::function<bool(const std::vector<Byte>&)> filter_;
  bool echo_ = false;
  WriteEnd writeEnd_ = WriteEnd::AtOnce;
  std::optional<ErrorCode> writeFailure_;
  std::optional<std::vector<Byte>> buffered_;
  std::vector<std::vector<Byte>> writes_;
  std::vector<uint32_t> timers_;
  std::vector<std::string> sentry_;
  std::string firmwareText_;
  std::vector<IIDevice::ReportType> classified_;
  std::string timeline_;
  bool holdWrites_ = false;
  bool writeWaiting_ = false;
  std::condition_variable holdChanged_;
  std::map<ConfigItem, bool> config_{{ConfigItem::TavrinBrb, true}};
  FirmwareText fwinfo_;
  std::shared_ptr<FeatureCache> cache_;
};

}  // namespace vurov::testing
